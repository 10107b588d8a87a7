#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "preview/view.h"

namespace terevox::preview {
namespace {

const std::vector<Rgb> kPalette = {{200, 100, 50}, {255, 255, 255}, {0, 128, 255}, {10, 20, 30}, {90, 0, 90}};

Rgb Inv(Rgb c) { return {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)}; }

struct Fixture {
  std::vector<uint8_t> pixels;
  MemoryInput bytes;
  Canvas canvas;
  Fixture(int width, int height, const Grid& grid, int transparent = -1)
      : pixels(MakePixels(width, height)),
        bytes(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())),
        canvas(grid, bytes, width * height, kPalette, transparent) {}
  static std::vector<uint8_t> MakePixels(int width, int height) {
    std::vector<uint8_t> p;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p.push_back(static_cast<uint8_t>((x + y) % 5));
    return p;
  }
  Rgb Pixel(int x, int y) const { return kPalette[pixels[y * canvas.Width() + x]]; }
};

TEST(ViewTest, HalfBlocksShowTwoPixelsPerCell) {
  // 6 x 4 pixels, two 2 x 2 blocks at x 0 and x 3 of lines 0-1; the cursor
  // on the first, whose four pixels are all its outline.
  Fixture f(6, 4, Grid{2, 2, 1, 2, 1, 6});
  View view;
  std::vector<HalfCell> cells;
  ASSERT_TRUE(Render(f.canvas, view, Window{7, 3}, cells));
  ASSERT_EQ(cells.size(), 21u);
  auto expected = [&](int x, int y) -> Rgb {
    if (x >= 6 || y >= 4) return {};  // beyond the canvas
    const bool in_block = y < 2 && (x < 2 || x == 3 || x == 4);
    if (in_block && x < 2) return Inv(f.Pixel(x, y));
    return in_block ? f.Pixel(x, y) : Dimmed(f.Pixel(x, y));
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) {
      EXPECT_EQ(cells[r * 7 + c].top, expected(c, 2 * r)) << c << "," << r;
      EXPECT_EQ(cells[r * 7 + c].bottom, expected(c, 2 * r + 1)) << c << "," << r;
    }
}

TEST(ViewTest, ZoomedOutSamplesEveryNthPixel) {
  Fixture f(16, 16, Grid{16, 16, 0, 1, 1, 16});  // one block over everything
  View view;
  view.cursor = 1;  // beyond the grid's one block: no outline in the way
  for (auto [zoom, n] : {std::pair{Zoom::k2, 2}, std::pair{Zoom::k4, 4}}) {
    view.zoom = zoom;
    std::vector<HalfCell> cells;
    ASSERT_TRUE(Render(f.canvas, view, Window{4, 2}, cells));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) {
        const Rgb top = 2 * r * n < 16 && c * n < 16 ? f.Pixel(c * n, 2 * r * n) : Rgb{};
        EXPECT_EQ(cells[r * 4 + c].top, top) << ZoomName(zoom) << " " << c << "," << r;
      }
  }
}

TEST(ViewTest, ZoomedOutEveryGapLineStays) {
  // 12 x 8 pixels: 3 x 2 blocks of 3 x 3 with gaps of 1 (columns 3, 7, 11,
  // lines 3 and 7). Sampling alone would lose the gaps at 1:2 and 1:4.
  Fixture f(12, 8, Grid{3, 3, 1, 3, 2, 12});
  auto in_block = [](int64_t x, int64_t y) { return x % 4 < 3 && y % 4 < 3; };
  View view;
  view.cursor = -1;  // no outline
  for (int64_t factor = 1; factor <= 4; ++factor) {
    const Window window{static_cast<int>((12 + factor - 1) / factor), static_cast<int>((8 + 2 * factor - 1) / (2 * factor))};
    std::vector<HalfCell> cells;
    ASSERT_TRUE(RenderAt(f.canvas, view, factor, window, cells));
    for (int64_t sy = 0; sy < window.PixelHeight(); ++sy)
      for (int64_t sx = 0; sx < window.PixelWidth(); ++sx) {
        const int64_t x = sx * factor, y = sy * factor;
        if (x >= 12 || y >= 8) continue;  // beyond the canvas
        // A gap when any pixel of the square within the canvas is one.
        bool block = true;
        for (int64_t dy = 0; dy < factor && y + dy < 8; ++dy)
          for (int64_t dx = 0; dx < factor && x + dx < 12; ++dx) block = block && in_block(x + dx, y + dy);
        const Rgb want = block ? f.Pixel(static_cast<int>(x), static_cast<int>(y))
                               : Dimmed(f.Pixel(static_cast<int>(x), static_cast<int>(y)));
        const HalfCell& cell = cells[static_cast<size_t>(sy / 2 * window.cols + sx)];
        EXPECT_EQ(sy % 2 ? cell.bottom : cell.top, want) << "factor " << factor << " at " << sx << "," << sy;
      }
  }
}

TEST(ViewTest, FitIsTheSmallestWholeFactorThatShowsAll) {
  MemoryInput bytes("");
  const struct {
    Grid grid;
    Window window;
    int64_t factor;
  } kCases[] = {
      {{32, 32, 1, 5, 5, 320}, {80, 48}, 4},       // 320 wide: 4; 163 lines: 2
      {{32, 32, 1, 5, 5, 40}, {80, 48}, 2},        // bands wrap: 168 lines of 40
      {{2, 2, 0, 1, 1, 8}, {80, 48}, 1},           // smaller than the window: never enlarged
  };
  for (const auto& c : kCases) {
    Canvas canvas(c.grid, bytes, 0, kPalette);
    EXPECT_EQ(Factor(Zoom::kFit, canvas, c.window), c.factor) << canvas.Width() << " x " << canvas.Height();
  }
}

TEST(ViewTest, BlocksPastTheEndAreCheckered) {
  // 4 x 2 pixels of input; the second band (lines 3-4) lies past the end.
  Fixture f(4, 2, Grid{4, 2, 1, 1, 2, 4});
  View view;  // cursor on block 0, far from the band looked at
  std::vector<HalfCell> cells;
  view.top = 3;
  ASSERT_TRUE(Render(f.canvas, view, Window{4, 1}, cells));
  const Rgb dark = Dimmed(kPalette[0]), grey{0x55, 0x55, 0x55};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(cells[c].top, c & 1 ? grey : dark) << c;
    EXPECT_EQ(cells[c].bottom, c & 1 ? dark : grey) << c;
  }
}

// With a transparent colour, its pixels inside the blocks show the grey
// checkerboard (squares of two pixels as shown, zoomed out too); outside
// the blocks they are dimmed as any other.
TEST(ViewTest, TransparentPixelsInBlocksAreCheckered) {
  constexpr int kTransparent = 2;
  Fixture f(12, 8, Grid{8, 8, 0, 1, 1, 12}, kTransparent);
  View view;
  view.cursor = -1;  // no outline
  for (int64_t factor : {1, 2}) {
    const Window window{static_cast<int>(12 / factor), static_cast<int>(8 / (2 * factor))};
    std::vector<HalfCell> cells;
    ASSERT_TRUE(RenderAt(f.canvas, view, factor, window, cells));
    int checkered = 0;
    for (int64_t sy = 0; sy < window.PixelHeight(); ++sy)
      for (int64_t sx = 0; sx < window.PixelWidth(); ++sx) {
        const int x = static_cast<int>(sx * factor), y = static_cast<int>(sy * factor);
        const bool block = x < 8, clear = f.pixels[static_cast<size_t>(y * 12 + x)] == kTransparent;
        const bool light = (sx / 2 + sy / 2) % 2 == 0;
        const Rgb want = !block ? Dimmed(f.Pixel(x, y))
                         : clear ? (light ? Rgb{0xC0, 0xC0, 0xC0} : Rgb{0x80, 0x80, 0x80})
                                 : f.Pixel(x, y);
        checkered += block && clear;
        const HalfCell& cell = cells[static_cast<size_t>(sy / 2 * window.cols + sx)];
        EXPECT_EQ(sy % 2 ? cell.bottom : cell.top, want) << "factor " << factor << " at " << sx << "," << sy;
      }
    EXPECT_GT(checkered, 1) << factor;
  }
}

TEST(ViewTest, CursorMovesBlockByBlockAndStaysInSight) {
  const std::string input(320 * 200, '\0');
  MemoryInput bytes(input);
  Canvas canvas(Grid{32, 32, 1, 5, 5, 320}, bytes, 320 * 200, kPalette);
  const Window window{80, 48};  // 80 x 96 pixels
  View view;
  MoveCursor(view, canvas.grid(), 9, 0);  // stops at the band's last block
  EXPECT_EQ(view.cursor, 4);
  KeepCursorInSight(view, canvas, window);
  EXPECT_EQ(view.left, 132 + 32 - 80);
  EXPECT_EQ(view.top, 0);
  MoveCursor(view, canvas.grid(), -1, 4);
  EXPECT_EQ(view.cursor, 23);
  KeepCursorInSight(view, canvas, window);
  EXPECT_EQ(view.left, 84);  // block 3 (x 99 to 130) is in sight already
  EXPECT_EQ(view.top, 132 + 32 - 96);
  EXPECT_EQ(CursorText(canvas.grid(), view.cursor), "block 23: x 99 y 132");

  Pan(view, canvas, window, 1, 0);
  EXPECT_EQ(view.left, 164);
  Pan(view, canvas, window, 1, 1);
  EXPECT_EQ(view.left, 240);  // the right edge: 320 - 80
  EXPECT_EQ(view.top, 200 - 96);
  MoveCursor(view, canvas.grid(), -9, -9);
  KeepCursorInSight(view, canvas, window);
  EXPECT_EQ(view.cursor, 0);
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 0);

  view.zoom = Zoom::kFit;
  KeepCursorInSight(view, canvas, window);
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 0);
}

TEST(ViewTest, TopLineTexts) {
  EXPECT_EQ(GridText(Grid{32, 32, 1, 5, 5, 320}), "5 x 5 blocks of 32 x 32, gap 1, maxsize 320");
  EXPECT_EQ(CursorText(Grid{32, 32, 0, 16, 16, 512}, 37), "block 37: x 160 y 64");
  // A block past the line's end lies at the start of the next line.
  EXPECT_EQ(CursorText(Grid{3, 2, 1, 4, 2, 7}, 2), "block 2: x 1 y 1");
  EXPECT_EQ(CursorText(Grid{3, 2, 1, 0, 2, 7}, 0), "no blocks");
}

}  // namespace
}  // namespace terevox::preview
