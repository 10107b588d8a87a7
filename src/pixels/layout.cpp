/*
 * Supplies the default cut of a block into equal lines, and the layout whose packing is a plain
 * copy of each row.
 */
#include "pixels/layout.h"

#include <cstring>

namespace terevox::pixels {

BlockLines Layout::Lines(int64_t width, int64_t height) const {
  const int64_t line = LineBytes(width), bytes = BlockBytes(width, height);
  BlockLines lines;
  // A chunky block of 8 x 4 has 32 bytes in lines of 8, which gives 4 lines.
  lines.count = 1;
  // Lines of no bytes (a block 0 pixels wide) are still its rows.
  lines.runs[0] = {line > 0 ? bytes / line : (height > 0 ? height : 0), line};
  return lines;
}

int64_t ChunkyLayout::BlockBytes(int64_t width, int64_t height) const {
  return height > 0 ? LineBytes(width) * height : 0;
}

bool ChunkyLayout::Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
                        PixelFault*) const {
  const int64_t line = LineBytes(width);
  if (line == 0) return true;
  // Source rows lie `stride` apart, but go out back to back.
  for (int64_t y = 0; y < height; ++y, out += line) std::memcpy(out, rows + y * stride, static_cast<size_t>(line));
  return true;
}

const Layout& Chunky() {
  static const ChunkyLayout kChunky;
  return kChunky;
}

}  // namespace terevox::pixels
