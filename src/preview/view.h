// The preview as the screen shows it: a window onto the canvas at a zoom,
// drawn with the upper half block so that one character cell shows two
// pixels (the top one in the foreground colour, the bottom one in the
// background colour), and a cursor on one block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/canvas.h"

namespace terevox::preview {

// Code page 437's upper half block.
inline constexpr uint8_t kUpperHalfBlock = 0xDF;

enum class Zoom : uint8_t { k1, k2, k4, kFit };
// "1:1", "1:2", "1:4", "fit".
const char* ZoomName(Zoom zoom);
Zoom NextZoom(Zoom zoom);

struct HalfCell {
  Rgb top;
  Rgb bottom;
  bool operator==(const HalfCell&) const = default;
};

struct View {
  Zoom zoom = Zoom::k1;
  int64_t left = 0;  // canvas pixel shown at the window's top left
  int64_t top = 0;
  int64_t cursor = 0;  // block index, band by band
};

// The window in pixels: `cols` wide, twice `rows` tall.
struct Window {
  int cols = 0;
  int rows = 0;
  int64_t PixelWidth() const { return cols; }
  int64_t PixelHeight() const { return int64_t{rows} * 2; }
};

// Canvas pixels per window pixel, across and down alike: 1, 2, 4, or for
// fit the smallest whole number that shows the whole canvas (never below 1).
int64_t Factor(Zoom zoom, const Canvas& canvas, const Window& window);

// Keeps the cursor within the grid and the view within the canvas, and
// scrolls so that the cursor's block is in sight.
void KeepCursorInSight(View& view, const Canvas& canvas, const Window& window);
// Moves the cursor by blocks across and bands down, stopping at the edges.
void MoveCursor(View& view, const Grid& grid, int across, int down);
// Scrolls by whole windows, stopping at the canvas edges.
void Pan(View& view, const Canvas& canvas, const Window& window, int across, int down);

// cols x rows cells, row by row. Window pixels beyond the canvas are black;
// the cursor's block is outlined in inverted colours; pixels of blocks past
// the end of the input are checkered with grey, so that the blocks that
// list zeros stand out from the dimmed black around them.
// False with errno set when the input cannot be read.
bool Render(Canvas& canvas, const View& view, const Window& window, std::vector<HalfCell>& cells);
// The same at `factor` canvas pixels per window pixel; a cursor outside the
// grid (-1) draws no outline.
bool RenderAt(Canvas& canvas, const View& view, int64_t factor, const Window& window, std::vector<HalfCell>& cells);

// "16 x 16 blocks of 32 x 32, gap 1, maxsize 320".
std::string GridText(const Grid& grid);
// "block 37: x 160 y 64": the cursor's block and where its first pixel lies;
// "no blocks" for an empty grid.
std::string CursorText(const Grid& grid, int64_t cursor);

}  // namespace terevox::preview
