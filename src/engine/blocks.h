// The walk over a block grid that every syntax's block body shares: blocks
// band by band, left to right, each block's rows top to bottom, every row
// read (bytes outside the input as 0) and handed on with its position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/io.h"
#include "engine/result.h"
#include "engine/state.h"

namespace terevox {

// A band of rows is read with one call when it spans little more than the
// rows it holds; sparse or huge bands are read row by row.
inline constexpr int64_t kBandCacheBytes = int64_t{4} << 20;

// block(k, v, z) starts block k (band v, block z of the band); row(bytes)
// gets each of its rows, BlockSize_X bytes (none when that is 0). Either
// returns false to stop the walk (the output failed). The first read that
// fails ends the walk with kReadInput.
template <typename OnBlock, typename OnRow>
FileResult WalkBlocks(const OptionsSettingsRecord& settings, ListingInput& input, OnBlock block, OnRow row) {
  const int64_t BlockSize_X = settings.BlockSize_X, BlockSize_Y = settings.BlockSize_Y,
                BlockSpace = settings.BlockSpace;
  const int64_t BlockNumber_X = settings.BlockNumber_X, BlockNumber_Y = settings.BlockNumber_Y,
                MaxSize = settings.MaxSize;
  const size_t row_bytes = BlockSize_X > 0 ? static_cast<size_t>(BlockSize_X) : 0;

  // buf holds one row of BlockSize_X bytes, whatever its width.
  std::vector<uint8_t> buf(row_bytes);
  std::vector<uint8_t> band;
  int error = 0;

  // Band geometry: rows lie at offset2 + z*(BlockSize_X+BlockSpace) + y*MaxSize.
  const int64_t step_x = BlockSize_X + BlockSpace;
  const int64_t span_x = BlockNumber_X > 0 ? (BlockNumber_X - 1) * step_x : 0;
  const int64_t span_y = BlockSize_Y > 0 ? (BlockSize_Y - 1) * MaxSize : 0;
  const int64_t band_low = std::min<int64_t>(0, span_x) + std::min<int64_t>(0, span_y);
  const int64_t band_high = std::max<int64_t>(0, span_x) + std::max<int64_t>(0, span_y) + BlockSize_X;
  const int64_t band_span = band_high - band_low;
  const int64_t rows_bytes = BlockNumber_X * BlockSize_Y * BlockSize_X;
  const bool cache_band = row_bytes > 0 && BlockNumber_X > 0 && BlockSize_Y > 0 && band_span <= kBandCacheBytes &&
                          (band_span <= (int64_t{256} << 10) || rows_bytes * 8 >= band_span);
  if (cache_band && BlockNumber_Y > 0) band.resize(static_cast<size_t>(band_span));

  int64_t offset1 = 0, offset2 = 0, k = 0;
  for (int64_t v = 0; v < BlockNumber_Y; ++v) {
    if (cache_band && !ReadZeroFilled(input, offset2 + band_low, band.data(), band.size(), error))
      return {FileFailure::kReadInput, error};
    for (int64_t z = 0; z < BlockNumber_X; ++z, ++k) {
      if (!block(k, v, z)) return {};
      for (int64_t y = 0; y < BlockSize_Y; ++y) {
        const uint8_t* bytes;
        if (cache_band) {
          bytes = band.data() + (offset1 - offset2 - band_low);
        } else {
          if (!ReadZeroFilled(input, offset1, buf.data(), row_bytes, error)) return {FileFailure::kReadInput, error};
          bytes = buf.data();
        }
        if (!row(bytes)) return {};
        offset1 += MaxSize;
      }
      offset1 = offset2 + (z + 1) * step_x;
    }
    offset2 += (BlockSize_Y + BlockSpace) * MaxSize;
    offset1 = offset2;
  }
  return {};
}

}  // namespace terevox
