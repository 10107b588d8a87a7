// The preview picture: the input's bytes (a raw file's bytes, or a
// picture's decoded palette indices) laid out MaxSize to a line, with the
// block grid over it. A pixel inside a block keeps its palette colour;
// every other pixel is dimmed to half brightness; past the end of the input
// a pixel is colour 0, dimmed. With a transparent colour, a block's pixels
// of that colour show a grey checkerboard instead: what a mask keeps of
// the background.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/io.h"
#include "preview/colour.h"
#include "pixels/grid.h"

namespace terevox::preview {

using pixels::Grid;

// What a pixel is, besides its colour.
enum class PixelKind : uint8_t {
  kBlock,          // listed
  kOutside,        // in the gaps or beyond every block
  kPastEnd,        // past the end of the input, outside every block
  kPastEndBlock,   // past the end of the input, in a block: listed as 0
};

// The checkerboard of transparent pixels: squares of kCheckerSide pixels
// as shown (zoomed out, of the squares that stand for them), light at the
// top left.
inline constexpr int64_t kCheckerSide = 2;
inline constexpr Rgb kCheckerLight{0xC0, 0xC0, 0xC0}, kCheckerDark{0x80, 0x80, 0x80};
constexpr Rgb CheckerAt(int64_t x, int64_t y) {
  return ((x / kCheckerSide + y / kCheckerSide) & 1) == 0 ? kCheckerLight : kCheckerDark;
}

// Pictures with more pixels than this are not drawn into a PNG.
inline constexpr int64_t kMaxCanvasPixels = int64_t{1} << 28;

class Canvas {
 public:
  // `input` holds `length` bytes; `palette` 1 to 256 colours (an index
  // beyond it shows as colour 0). The grid must be viewable
  // (Grid::Unviewable() empty). `transparent`: the see-through index, or
  // -1 for none.
  Canvas(const Grid& grid, ListingInput& input, int64_t length, std::span<const Rgb> palette, int transparent = -1);

  const Grid& grid() const { return grid_; }
  // As wide as MaxSize, as tall as the input or the grid, whichever is taller.
  int64_t Width() const { return grid_.MaxSize; }
  int64_t Height() const { return height_; }

  // Colours of `count` pixels of line `line`, from column x, every `step`-th
  // (step 1: side by side). Columns and lines beyond the canvas read as
  // past the end. Zoomed out (step above 1) each pixel stands for the step
  // x step square from it, and is outside the blocks when any pixel of the
  // square within the canvas is: a gap one pixel wide shows at every zoom.
  // False with errno set when the input cannot be read.
  bool Line(int64_t line, int64_t x, int64_t step, int64_t count, Rgb* colours, PixelKind* kinds = nullptr);

 private:
  // Clears row_mask_[i * step] for each square that holds a pixel outside
  // every block.
  void MarkGapSquares(int64_t line, int64_t x, int64_t step, int64_t count);

  Grid grid_;
  ListingInput& input_;
  int64_t length_;
  std::vector<Rgb> palette_;
  int transparent_;
  int64_t height_ = 0;
  std::vector<uint8_t> row_bytes_, row_mask_, square_mask_;
};

}  // namespace terevox::preview
