// The date of the listing's date line.
#pragma once

#include <cstdint>

namespace terevox {

struct ListingDate {
  int month = 1;
  int day = 1;
  int year = 1970;
};

// SOURCE_DATE_EPOCH (reproducible builds): not set (or empty), a valid
// number of seconds up to the end of 9999 (then `date` gets its UTC date), or
// set to anything else.
enum class EpochSetting : uint8_t { kUnset, kValid, kInvalid };
EpochSetting SourceDateEpoch(ListingDate& date);

// The UTC date of a valid SOURCE_DATE_EPOCH, otherwise today's local date.
ListingDate TodayForListing();

}  // namespace terevox
