/*
 * Supplies the date a listing carries, from SOURCE_DATE_EPOCH when that is valid and from the
 * local clock otherwise. An invalid setting falls back to the clock silently, so a caller that
 * wants to report it must call SourceDateEpoch itself.
 */
#include "engine/date.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace terevox {

EpochSetting SourceDateEpoch(ListingDate& date) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return EpochSetting::kUnset;
  // strtoull would accept leading blanks and a sign, so anything but digits is refused first.
  for (const char* c = epoch; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return EpochSetting::kInvalid;
  // strtoull reports overflow through errno, which it never clears.
  errno = 0;
  char* end = nullptr;
  const unsigned long long seconds = std::strtoull(epoch, &end, 10);
  // The date line has four digits for the year.
  constexpr unsigned long long kEndOf9999 = 253402300799;  // 9999-12-31 23:59:59 UTC
  const time_t when = static_cast<time_t>(seconds);
  std::tm tm{};
  if (errno != 0 || *end != '\0' || seconds > kEndOf9999 ||
      static_cast<unsigned long long>(when) != seconds || gmtime_r(&when, &tm) == nullptr)
    return EpochSetting::kInvalid;
  // tm counts months from 0 and years from 1900: 0 seconds gives 1, 1, 1970.
  date = {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
  return EpochSetting::kValid;
}

ListingDate TodayForListing() {
  ListingDate date;
  if (SourceDateEpoch(date) == EpochSetting::kValid) return date;
  std::tm tm{};
  const time_t now = std::time(nullptr);
  localtime_r(&now, &tm);
  return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
}

}  // namespace terevox
