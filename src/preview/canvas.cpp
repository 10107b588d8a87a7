/*
 * Turns one picture line at a time into colours and pixel kinds. Line gets the grid's mask and the
 * input's bytes for the requested columns, then picks a palette colour, the checkerboard or a
 * dimmed colour for each pixel. Zoomed out, MarkGapSquares first corrects that mask. Both methods
 * work in the object's row buffers, so one Canvas cannot serve two Line calls at once.
 */
#include "preview/canvas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace terevox::preview {

Canvas::Canvas(const Grid& grid, ListingInput& input, int64_t length, std::span<const Rgb> palette, int transparent)
    : grid_(grid), input_(input), length_(length), palette_(palette.begin(), palette.end()), transparent_(transparent) {
  if (palette_.empty()) palette_.push_back(Rgb{});
  // With 256 entries, any byte can index the palette in Line without a range check.
  palette_.resize(256, palette_[0]);
  const int64_t M = std::max<int64_t>(1, grid_.MaxSize);
  // Both quotients round up: 1000 bytes at MaxSize 320 take 4 lines, the last one partly filled.
  height_ = std::max((length_ + M - 1) / M, (grid_.End() + M - 1) / M);
}

void Canvas::MarkGapSquares(int64_t line, int64_t x, int64_t step, int64_t count) {
  const int64_t width = std::clamp<int64_t>(grid_.MaxSize - x, 0, count * step);
  // At MaxSize 10, x 0, step 4 and count 3 the width is 10 and there are 3 squares, the last one
  // two columns wide.
  const int64_t squares = (width + step - 1) / step;
  square_mask_.resize(static_cast<size_t>(width));
  int64_t open = 0;  // squares with no gap pixel found yet
  for (int64_t i = 0; i < squares; ++i) open += row_mask_[static_cast<size_t>(i * step)] != 0;
  for (int64_t k = 0; k < step && open > 0 && line + k < height_; ++k) {
    grid_.LineMask(line + k, x, width, square_mask_.data());
    for (int64_t i = 0; i < squares; ++i) {
      uint8_t& in_block = row_mask_[static_cast<size_t>(i * step)];
      if (!in_block) continue;
      const int64_t from = i * step, to = std::min(width, from + step);
      if (std::memchr(square_mask_.data() + from, 0, static_cast<size_t>(to - from)) != nullptr) {
        in_block = 0;
        --open;
      }
    }
  }
}

bool Canvas::Line(int64_t line, int64_t x, int64_t step, int64_t count, Rgb* colours, PixelKind* kinds) {
  if (count <= 0) return true;
  const int64_t M = grid_.MaxSize;
  const int64_t span = (count - 1) * step + 1;
  row_bytes_.assign(static_cast<size_t>(span), 0);
  row_mask_.resize(static_cast<size_t>(span));
  grid_.LineMask(line, x, span, row_mask_.data());
  if (step > 1 && line >= 0 && x >= 0) MarkGapSquares(line, x, step, count);
  // Only the part inside the canvas and the input holds bytes; columns past
  // MaxSize belong to no line (a block reaching there is on the next line).
  const int64_t inside = std::clamp<int64_t>(M - x, 0, span);
  const int64_t start = line * M + x;
  // Capped at the line's right edge as well as at the input's end; otherwise columns past MaxSize
  // would show bytes of the next line.
  const int64_t have = line < 0 || x < 0 ? 0 : std::clamp<int64_t>(length_ - start, 0, inside);
  int error = 0;
  if (!ReadZeroFilled(input_, start, row_bytes_.data(), static_cast<size_t>(have), error)) {
    errno = error;
    return false;
  }
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * step;
    const bool past_end = at >= have;
    const bool block = at < inside && row_mask_[static_cast<size_t>(at)] != 0;
    const uint8_t index = past_end ? 0 : row_bytes_[static_cast<size_t>(at)];
    const Rgb c = palette_[index];
    if (block && !past_end) colours[i] = index == transparent_ ? CheckerAt((x + at) / step, line / step) : c;
    else colours[i] = Dimmed(c);
    if (kinds != nullptr)
      kinds[i] = past_end ? (block ? PixelKind::kPastEndBlock : PixelKind::kPastEnd)
                          : (block ? PixelKind::kBlock : PixelKind::kOutside);
  }
  return true;
}

}  // namespace terevox::preview
