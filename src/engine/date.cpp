#include "engine/date.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace terevox {

ListingDate TodayForListing() {
  std::tm tm{};
  bool have = false;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    bool digits = true;
    for (const char* c = epoch; *c != '\0'; ++c) digits = digits && *c >= '0' && *c <= '9';
    if (digits) {
      errno = 0;
      char* end = nullptr;
      const unsigned long long seconds = std::strtoull(epoch, &end, 10);
      const time_t when = static_cast<time_t>(seconds);
      if (errno == 0 && *end == '\0' && seconds <= static_cast<unsigned long long>(INT64_MAX) &&
          static_cast<unsigned long long>(when) == seconds && gmtime_r(&when, &tm) != nullptr)
        have = true;
    }
  }
  if (!have) {
    const time_t now = std::time(nullptr);
    localtime_r(&now, &tm);
  }
  return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
}

}  // namespace terevox
