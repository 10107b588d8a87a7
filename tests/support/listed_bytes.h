// The bytes a listing lists, computed straight from the options: what the
// decoder must give back. Whole file: the input minus its partial last item.
// Block mode: every block row of the grid in order, 0 past the input; in
// a layout other than chunky each block's bytes as its definition packs them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/state.h"
#include "support/reference_layout.h"

namespace terevox::testing_support {

inline std::string ListedBytes(const ListingOptions& st, const std::string& in) {
  if (st.ConvertingMode == MODE_WHOLEFILE) {
    const size_t item = st.ConvertingType == TYPE_WORD ? 2 : st.ConvertingType == TYPE_DWORD ? 4 : 1;
    const size_t start = st.ListOffset > 0 ? static_cast<size_t>(st.ListOffset) : 0;
    const std::string part = in.substr(std::min(start, in.size()),
                                       st.ListLength >= 0 ? static_cast<size_t>(st.ListLength) : std::string::npos);
    return part.substr(0, part.size() - part.size() % item);
  }
  const OptionsSettingsRecord& o = st.OptionsSettings;
  const bool chunky = st.PixelLayout.kind == pixels::LayoutKind::kChunky;
  std::string out;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z) {
      LayoutPixels px(static_cast<size_t>(std::max<int16_t>(o.BlockSize_Y, 0)));
      for (int64_t y = 0; y < o.BlockSize_Y; ++y)
        for (int64_t i = 0; i < o.BlockSize_X; ++i) {
          const int64_t pos = v * (o.BlockSize_Y + o.BlockSpace) * o.MaxSize + z * (o.BlockSize_X + o.BlockSpace) +
                              y * o.MaxSize + i;
          const char b = pos >= 0 && pos < static_cast<int64_t>(in.size()) ? in[static_cast<size_t>(pos)] : '\0';
          if (chunky) out += b;
          else px[static_cast<size_t>(y)].push_back(static_cast<uint8_t>(b));
        }
      if (!chunky)
        for (uint8_t b : ReferenceLayout(st.PixelLayout, px, o.BlockSize_X, o.BlockSize_Y)) out += static_cast<char>(b);
    }
  return out;
}

}  // namespace terevox::testing_support
