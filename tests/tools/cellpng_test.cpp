// The screenshot tool's drawing: cells to palette indices, the generated
// glyphs, and the PNG it writes.
#include <gtest/gtest.h>

#include <set>
#include <spng.h>

#include "app/terevox.h"
#include "cellpng.h"

namespace terevox {
namespace {

const Font8x8& Font() {
  static const Font8x8 font = MakeFont8x8();
  return font;
}

bool Ink(uint8_t code, int x, int y) { return Font()[code][y] & (0x80 >> x); }

TEST(CellPicture, ColoursAreaAndScale) {
  std::vector<uint8_t> page(8000, 0);
  auto put = [&](int col, int row, uint8_t ch, uint8_t attr) {
    page[(row * 80 + col) * 2] = ch;
    page[(row * 80 + col) * 2 + 1] = attr;
  };
  put(1, 2, '_', 0x1F);     // white on blue
  put(2, 2, 0xDB, 0xCE);    // full block, yellow on red, blinking: drawn lit, red behind
  put(3, 2, ' ', 0x40);     // outside the area
  const CellPicture pic = RenderCells(page.data(), {1, 2, 2, 1}, 2, Font());
  ASSERT_EQ(pic.width, 32);
  ASSERT_EQ(pic.height, 16);
  auto at = [&](int x, int y) { return pic.pixels[y * pic.width + x]; };
  EXPECT_EQ(at(0, 0), 1);    // '_' top row: background
  EXPECT_EQ(at(0, 15), 15);  // '_' bottom row, both scaled pixel rows
  EXPECT_EQ(at(1, 14), 15);
  EXPECT_EQ(at(16, 0), 14);  // the block in its foreground
  EXPECT_EQ(at(31, 15), 14);

  put(2, 2, ' ', 0xCE);
  const CellPicture blank = RenderCells(page.data(), {2, 2, 1, 1}, 1, Font());
  EXPECT_EQ(blank.pixels[0], 4) << "the blink bit is not part of the background";

  const CellPicture cursor = RenderCells(page.data(), {1, 2, 1, 1}, 1, Font(), {1, 2});
  EXPECT_EQ(cursor.pixels[6 * 8 + 0], 15) << "the cursor underlines the cell";
  EXPECT_EQ(cursor.pixels[0], 1);
}

TEST(Font, GlyphsAreDrawnTheRightWayRound) {
  EXPECT_TRUE(Ink('/', 6, 0) && !Ink('/', 0, 0));
  EXPECT_TRUE(Ink('\\', 0, 0) && !Ink('\\', 6, 0));
  EXPECT_TRUE(Ink('_', 0, 7) && !Ink('_', 0, 0));
  EXPECT_TRUE(Ink(0xDC, 0, 7) && !Ink(0xDC, 0, 0));  // lower half block
  EXPECT_TRUE(Ink(0xDD, 0, 0) && !Ink(0xDD, 7, 0));  // left half block
}

TEST(Font, EveryCharacterOfTheScreensHasItsOwnGlyph) {
  // A character without a glyph would show as the hollow box in the pictures.
  const Font8x8& font = Font();
  const auto fallback = font[0xEE];  // a code that is not drawn
  std::set<uint8_t> used;
  const uint8_t* image = BACKGROUND();
  for (int k = 0; k < 8000; k += 2) used.insert(image[k]);
  for (int c = 0x20; c < 0x7F; ++c) used.insert(static_cast<uint8_t>(c));
  used.insert({0xFE, 0xFA, 0x10, 0xB0, 0xB1, 0xB2, 0xDB, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC});
  std::set<std::array<uint8_t, 8>> seen;
  for (uint8_t c : used) {
    if (c == ' ') continue;
    EXPECT_NE(font[c], fallback) << "no glyph for code " << int(c);
    EXPECT_TRUE(seen.insert(font[c]).second) << "code " << int(c) << " looks like another character";
  }
}

// Box-drawing glyphs: an arm reaches its edge with one line (single) or two
// (double) at the places the neighbouring cell's lines continue; an edge
// without an arm stays blank.
TEST(Font, BoxDrawingArmsMeetTheirNeighbours) {
  struct Box {
    uint8_t code;
    int up, down, left, right;
  };
  const Box boxes[] = {
      {0xB3, 1, 1, 0, 0}, {0xBA, 2, 2, 0, 0}, {0xC4, 0, 0, 1, 1}, {0xCD, 0, 0, 2, 2}, {0xDA, 0, 1, 0, 1},
      {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xD9, 1, 0, 1, 0}, {0xC9, 0, 2, 0, 2}, {0xBB, 0, 2, 2, 0},
      {0xC8, 2, 0, 0, 2}, {0xBC, 2, 0, 2, 0}, {0xC5, 1, 1, 1, 1}, {0xCE, 2, 2, 2, 2}, {0xD8, 1, 1, 2, 2},
      {0xD7, 2, 2, 1, 1}, {0xB5, 1, 1, 2, 0}, {0xD2, 0, 2, 1, 1},
  };
  auto edge = [](int type) {
    std::array<bool, 8> e{};
    if (type == 1) e[3] = e[4] = true;
    if (type == 2) e[2] = e[5] = true;
    return e;
  };
  for (const Box& b : boxes) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(Ink(b.code, k, 0), edge(b.up)[k]) << int(b.code) << " top edge, pixel " << k;
      EXPECT_EQ(Ink(b.code, k, 7), edge(b.down)[k]) << int(b.code) << " bottom edge, pixel " << k;
      EXPECT_EQ(Ink(b.code, 0, k), edge(b.left)[k]) << int(b.code) << " left edge, pixel " << k;
      EXPECT_EQ(Ink(b.code, 7, k), edge(b.right)[k]) << int(b.code) << " right edge, pixel " << k;
    }
  }
  // Inside a corner the lines join: the double corner's outer line turns.
  EXPECT_TRUE(Ink(0xC9, 2, 2) && Ink(0xC9, 5, 5) && !Ink(0xC9, 3, 3) && !Ink(0xC9, 5, 4));
}

TEST(Png, DecodesToThePaletteColours) {
  CellPicture pic;
  pic.width = 4;
  pic.height = 2;
  pic.pixels = {0, 1, 7, 15, 12, 10, 8, 0};
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(EncodePng(pic, png, error)) << error;

  spng_ctx* ctx = spng_ctx_new(0);
  ASSERT_EQ(spng_set_png_buffer(ctx, png.data(), png.size()), 0);
  spng_ihdr ihdr{};
  ASSERT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
  EXPECT_EQ(ihdr.width, 4u);
  EXPECT_EQ(ihdr.height, 2u);
  std::vector<uint8_t> rgb(4 * 2 * 3);
  ASSERT_EQ(spng_decode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0), 0);
  spng_ctx_free(ctx);
  for (size_t k = 0; k < pic.pixels.size(); ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(rgb[k * 3 + c], kTextPalette[pic.pixels[k]][c]) << "pixel " << k;
}

}  // namespace
}  // namespace terevox
