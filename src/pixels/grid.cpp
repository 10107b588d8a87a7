#include "pixels/grid.h"

#include <algorithm>
#include <cstring>

namespace terevox::pixels {

int64_t Grid::BlockStart(int64_t index) const {
  if (BlockNumber_X <= 0) return 0;
  const int64_t v = index / BlockNumber_X, z = index % BlockNumber_X;
  return v * BandStride() + z * Pitch();
}

Point Grid::BlockOrigin(int64_t index) const {
  const int64_t start = BlockStart(index);
  return {start % MaxSize, start / MaxSize};
}

int64_t Grid::End() const {
  if (Empty()) return 0;
  return BlockStart(BlockCount() - 1) + (BlockSize_Y - 1) * MaxSize + BlockSize_X;
}

int64_t Grid::LinesPerBlockRow() const {
  if (Empty() || MaxSize <= 0) return 0;
  const int64_t width = (BlockNumber_X - 1) * (BlockSize_X + BlockSpace) + BlockSize_X;
  return (width + MaxSize - 1) / MaxSize + 1;
}

std::optional<std::string> Grid::Unviewable() const {
  if (MaxSize <= 0) return "maxsize 0 makes a picture without width";
  if (LinesPerBlockRow() > kMaxLinesPerBlockRow)
    return "one row of blocks spans more than " + std::to_string(kMaxLinesPerBlockRow) + " picture lines";
  return std::nullopt;
}

void Grid::LineMask(int64_t line, int64_t x, int64_t count, uint8_t* in_block) const {
  std::memset(in_block, 0, static_cast<size_t>(count));
  if (Empty() || count <= 0) return;
  const int64_t M = MaxSize;
  const int64_t band_lines = BlockSize_Y + BlockSpace;
  const int64_t pitch = BlockSize_X + BlockSpace;
  const int64_t first = line * M + x;      // positions [first, last)
  const int64_t last = first + count;
  // Block row R (band v, row y: R = v * band_lines + y) covers the positions
  // R * M + w for w in the band's row pattern [0, width); only rows that
  // start within `width` before `last` can reach this stretch.
  const int64_t width = (BlockNumber_X - 1) * pitch + BlockSize_X;
  const int64_t lowest = std::max<int64_t>(0, (first - width) / M);
  const int64_t highest = (last - 1) / M;
  for (int64_t R = lowest; R <= highest; ++R) {
    const int64_t v = R / band_lines, y = R % band_lines;
    if (v >= BlockNumber_Y) break;
    if (y >= BlockSize_Y) {
      R = (v + 1) * band_lines - 1;  // skip the gap lines of this band
      continue;
    }
    const int64_t lo = first - R * M, hi = last - R * M;  // wanted part of the pattern
    if (hi <= 0) continue;
    const int64_t z_first = std::max<int64_t>(0, lo / pitch);
    const int64_t z_last = std::min(BlockNumber_X - 1, (hi - 1) / pitch);
    for (int64_t z = z_first; z <= z_last; ++z) {
      const int64_t a = std::max(lo, z * pitch), b = std::min(hi, z * pitch + BlockSize_X);
      if (a < b) std::memset(in_block + (a - lo), 1, static_cast<size_t>(b - a));
    }
  }
}

}  // namespace terevox::pixels
