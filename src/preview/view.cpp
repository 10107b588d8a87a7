/*
 * Draws a window of the canvas into half-block cells and moves the cursor and the window over it.
 * Positions in View are canvas pixels; Factor gives how many of them one shown pixel stands for,
 * and scrolling, panning and rendering all scale by it. After a change of cursor, zoom or window
 * size, KeepCursorInSight brings the View back into range; Render then reads the lines, outlines
 * the cursor's block and pairs pixel rows into cells.
 */
#include "preview/view.h"

#include <algorithm>

namespace terevox::preview {

namespace {

constexpr Rgb kMarkGrey{0x55, 0x55, 0x55};

Rgb Inverted(Rgb c) {
  return {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)};
}

// Rounds up for a of 0 or more and b above 0: 200 by 48 gives 5.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

const char* ZoomName(Zoom zoom) {
  static constexpr const char* kNames[] = {"1:1", "1:2", "1:4", "fit"};
  return kNames[static_cast<int>(zoom)];
}

// The modulus ties this to four zooms numbered from 0; after fit comes 1:1 again.
Zoom NextZoom(Zoom zoom) { return static_cast<Zoom>((static_cast<int>(zoom) + 1) % 4); }

int64_t Factor(Zoom zoom, const Canvas& canvas, const Window& window) {
  switch (zoom) {
    case Zoom::k1: return 1;
    case Zoom::k2: return 2;
    case Zoom::k4: return 4;
    case Zoom::kFit: break;
  }
  // Fit takes the larger of the two ratios so that both sides fit: 320 x 200 in 80 x 48 pixels
  // needs 4 across and 5 down, hence 5. The inner minimum of 1 prevents a division by zero, the
  // outer one keeps small pictures at 1:1.
  const int64_t w = std::max<int64_t>(1, window.PixelWidth()), h = std::max<int64_t>(1, window.PixelHeight());
  return std::max<int64_t>({1, CeilDiv(canvas.Width(), w), CeilDiv(canvas.Height(), h)});
}

void MoveCursor(View& view, const Grid& grid, int across, int down) {
  if (grid.BlockCount() <= 0) {
    view.cursor = 0;
    return;
  }
  const int64_t nx = grid.BlockNumber_X, ny = grid.BlockNumber_Y;
  // A cursor left over from a larger grid is pulled back first. Column and row are then clamped
  // separately, so a step stops at the edge: with 8 blocks across and 3 down, cursor 10 moved by
  // -5 and 1 goes from column 2, row 1 to column 0, row 2, which is 16.
  const int64_t cursor = std::clamp<int64_t>(view.cursor, 0, grid.BlockCount() - 1);
  const int64_t z = std::clamp<int64_t>(cursor % nx + across, 0, nx - 1);
  const int64_t v = std::clamp<int64_t>(cursor / nx + down, 0, ny - 1);
  view.cursor = v * nx + z;
}

namespace {

// Keeps `offset` (a window start) so that [lo, hi) is in sight where it fits,
// else its start; then within [0, limit - size].
int64_t Scroll(int64_t offset, int64_t lo, int64_t hi, int64_t size, int64_t limit) {
  // A range larger than the window is cut to its first part; otherwise the test of hi below would
  // push its start out of sight. A range that fits moves the window no further than needed: 90 to
  // 110 with size 80 and offset 0 gives offset 30.
  if (hi - lo > size) hi = lo + size;
  if (lo < offset) offset = lo;
  if (hi > offset + size) offset = hi - size;
  return std::clamp<int64_t>(offset, 0, std::max<int64_t>(0, limit - size));
}

}  // namespace

void KeepCursorInSight(View& view, const Canvas& canvas, const Window& window) {
  const Grid& g = canvas.grid();
  // A move by nothing clamps the cursor to the present grid, which BlockOrigin below relies on.
  MoveCursor(view, g, 0, 0);
  const int64_t f = Factor(view.zoom, canvas, window);
  // The window's extent in canvas pixels, the unit of left and top.
  const int64_t w = window.PixelWidth() * f, h = window.PixelHeight() * f;
  if (g.Empty() || g.MaxSize <= 0) {
    view.left = std::clamp<int64_t>(view.left, 0, std::max<int64_t>(0, canvas.Width() - w));
    view.top = std::clamp<int64_t>(view.top, 0, std::max<int64_t>(0, canvas.Height() - h));
    return;
  }
  const auto [x, y] = g.BlockOrigin(view.cursor);
  // For a block that wraps, the part up to the right edge is what is kept in sight.
  const int64_t right = std::min(g.MaxSize, x + g.BlockSize_X);
  view.left = Scroll(view.left, x, right, w, canvas.Width());
  view.top = Scroll(view.top, y, y + g.BlockSize_Y, h, canvas.Height());
}

void Pan(View& view, const Canvas& canvas, const Window& window, int across, int down) {
  const int64_t f = Factor(view.zoom, canvas, window);
  const int64_t w = window.PixelWidth() * f, h = window.PixelHeight() * f;
  // Moves by whole windows, and less at the edge: 320 pixels wide with a window of 100, left 200
  // goes to 220, not 300.
  view.left = std::clamp<int64_t>(view.left + across * w, 0, std::max<int64_t>(0, canvas.Width() - w));
  view.top = std::clamp<int64_t>(view.top + down * h, 0, std::max<int64_t>(0, canvas.Height() - h));
}

bool Render(Canvas& canvas, const View& view, const Window& window, std::vector<HalfCell>& cells) {
  return RenderAt(canvas, view, Factor(view.zoom, canvas, window), window, cells);
}

bool RenderAt(Canvas& canvas, const View& view, int64_t f, const Window& window, std::vector<HalfCell>& cells) {
  const int64_t pw = window.PixelWidth(), ph = window.PixelHeight();
  std::vector<Rgb> pixels(static_cast<size_t>(pw * ph));
  std::vector<PixelKind> kinds(static_cast<size_t>(pw));
  // Only as many columns as the canvas has from the window's left edge.
  const int64_t across = std::clamp<int64_t>(CeilDiv(canvas.Width() - view.left, f), 0, pw);
  // Pixels below or to the right of the canvas keep the value they were created with. Past the end
  // of the input, every other pixel of a block turns grey, which makes a pattern that moves with
  // the window.
  for (int64_t sy = 0; sy < ph; ++sy) {
    const int64_t line = view.top + sy * f;
    if (line >= canvas.Height()) break;
    Rgb* row = pixels.data() + sy * pw;
    if (!canvas.Line(line, view.left, f, across, row, kinds.data())) return false;
    for (int64_t sx = 0; sx < across; ++sx)
      if (kinds[static_cast<size_t>(sx)] == PixelKind::kPastEndBlock && ((sx + sy) & 1)) row[sx] = kMarkGrey;
  }
  // The cursor's outline: its first and last row, first and last column,
  // found by file position so that a block that wraps is outlined where it lies.
  const Grid& g = canvas.grid();
  if (!g.Empty() && g.MaxSize > 0 && view.cursor >= 0 && view.cursor < g.BlockCount()) {
    const int64_t start = g.BlockStart(view.cursor);
    // Zoomed out, several outline positions fall on one shown pixel, and a block one pixel wide
    // marks the same position twice. Without this record a second inversion would undo the first.
    std::vector<uint8_t> marked(pixels.size(), 0);
    auto mark = [&](int64_t pos) {
      const int64_t sx = (pos % g.MaxSize - view.left), sy = (pos / g.MaxSize - view.top);
      // Tested before dividing by f: -1 / 4 is 0 in C++, so a position just outside the window
      // would be drawn on its first column or row.
      if (sx < 0 || sy < 0) return;
      const int64_t at = (sy / f) * pw + sx / f;
      if (sx / f >= across || sy / f >= ph || marked[static_cast<size_t>(at)]) return;
      marked[static_cast<size_t>(at)] = 1;
      pixels[static_cast<size_t>(at)] = Inverted(pixels[static_cast<size_t>(at)]);
    };
    for (int64_t y = 0; y < g.BlockSize_Y; ++y) {
      const int64_t row = start + y * g.MaxSize;
      if (y == 0 || y == g.BlockSize_Y - 1) {
        for (int64_t i = 0; i < g.BlockSize_X; ++i) mark(row + i);
      } else {
        mark(row);
        mark(row + g.BlockSize_X - 1);
      }
    }
  }
  // Cell row r takes pixel rows 2r and 2r + 1, so the window must have two pixel rows per text
  // row. A failed read returns earlier and leaves cells as they were.
  cells.resize(static_cast<size_t>(window.cols) * static_cast<size_t>(window.rows));
  for (int r = 0; r < window.rows; ++r)
    for (int c = 0; c < window.cols; ++c)
      cells[static_cast<size_t>(r) * window.cols + c] = {pixels[static_cast<size_t>((2 * r) * pw + c)],
                                                         pixels[static_cast<size_t>((2 * r + 1) * pw + c)]};
  return true;
}

std::string GridText(const Grid& g) {
  return std::to_string(g.BlockNumber_X) + " x " + std::to_string(g.BlockNumber_Y) + " blocks of " +
         std::to_string(g.BlockSize_X) + " x " + std::to_string(g.BlockSize_Y) + ", gap " +
         std::to_string(g.BlockSpace) + ", maxsize " + std::to_string(g.MaxSize);
}

std::string CursorText(const Grid& g, int64_t cursor) {
  if (g.BlockCount() <= 0 || g.MaxSize <= 0) return "no blocks";
  const pixels::Point at = g.BlockOrigin(cursor);
  return "block " + std::to_string(cursor) + ": x " + std::to_string(at.x) + " y " + std::to_string(at.y);
}

}  // namespace terevox::preview
