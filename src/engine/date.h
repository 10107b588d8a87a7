// The date of the listing's date line.
#pragma once

namespace terevox {

struct ListingDate {
  int month = 1;
  int day = 1;
  int year = 1970;
};

// The UTC date of SOURCE_DATE_EPOCH when that is set to a valid number of
// seconds (reproducible builds), otherwise today's local date.
ListingDate TodayForListing();

}  // namespace terevox
