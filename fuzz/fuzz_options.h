// Listing options from a fuzzer's bytes, for the targets that write listings.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/state.h"

namespace terevox::fuzzing {

// Mode from bit 0 of `flags`, type from the bits above it, the five remark
// switches from `remarks`, the six block options from `word()`; then the grid
// is cut down until it lists at most `max_values` values (and as many
// blocks), so that every run stays quick. Gap and line length stay free: they
// only move the positions.
template <typename NextWord>
void OptionsFromBytes(ListingOptions& st, uint8_t flags, uint8_t remarks, NextWord word, int64_t max_values) {
  st.ConvertingMode = (flags & 1) ? MODE_BLOCK : MODE_WHOLEFILE;
  st.ConvertingType = static_cast<ConvertingTypeCode>(TYPE_BYTE + (flags >> 1) % 3);
  st.R_BlkInfo = remarks & 1;
  st.R_FileSize = (remarks >> 1) & 1;
  st.R_Date = (remarks >> 2) & 1;
  st.R_FileName = (remarks >> 3) & 1;
  st.R_LabelName = (remarks >> 4) & 1;
  OptionsSettingsRecord& o = st.OptionsSettings;
  for (int8_t setting = SETTING_BLOCKSIZE_X; setting <= SETTING_MAXSIZE; ++setting)
    *o.Field(setting) = static_cast<int16_t>(word() % (kOptionMax + 1));
  for (;;) {
    const int64_t values = int64_t{o.BlockNumber_X} * o.BlockNumber_Y * o.BlockSize_Y * std::max<int64_t>(o.BlockSize_X, 1);
    const int64_t markers = int64_t{o.BlockNumber_X} * o.BlockNumber_Y;
    if (values <= max_values && markers <= max_values) break;
    int16_t* largest = &o.BlockSize_X;
    for (int16_t* f : {&o.BlockSize_Y, &o.BlockNumber_X, &o.BlockNumber_Y})
      if (*f > *largest) largest = f;
    *largest /= 2;
  }
}

}  // namespace terevox::fuzzing
