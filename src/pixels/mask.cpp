/*
 * Packs a block twice through the base layout, pixels first and mask second, and lists its lines
 * in that same order, so Lines and Pack must stay in step.
 */
#include "pixels/mask.h"

#include <vector>

namespace terevox::pixels {

BlockLines MaskedLayout::Lines(int64_t width, int64_t height) const {
  BlockLines lines = base_.Lines(width, height);
  for (int i = 0; i < lines.count; ++i)
    lines.runs[static_cast<size_t>(lines.count + i)] = lines.runs[static_cast<size_t>(i)];
  lines.mask_from = lines.count;
  lines.count *= 2;
  return lines;
}

bool MaskedLayout::Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
                        PixelFault* fault) const {
  if (width <= 0 || height <= 0) return true;
  const auto w = static_cast<size_t>(width);
  std::vector<uint8_t> data(w * static_cast<size_t>(height)), mask(data.size());
  // All the base's bits set: 4 bits give 15, 8 give 255.
  const auto full = static_cast<uint8_t>((1u << base_.Bits()) - 1);
  for (int64_t y = 0; y < height; ++y)
    for (size_t x = 0; x < w; ++x) {
      const uint8_t c = rows[y * stride + static_cast<int64_t>(x)];
      const bool clear = c == transparent_;
      // Zeroed before packing, so a transparent index too large for the layout, say 200 in 4 bits,
      // never reaches the base.
      data[static_cast<size_t>(y) * w + x] = clear ? 0 : c;
      mask[static_cast<size_t>(y) * w + x] = clear ? full : 0;
    }
  if (!base_.Pack(data.data(), width, width, height, out, fault)) return false;
  // No fault is passed, as 0 and `full` both fit the base's bits.
  return base_.Pack(mask.data(), width, width, height, out + base_.BlockBytes(width, height));
}

}  // namespace terevox::pixels
