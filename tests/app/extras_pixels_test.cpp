// The second part of the extra-options window (Alt+X, then PgDn): the pixel
// layout and its bits, each block once and the tile map; what F2 then lists
// is what the command line lists with the same options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app.h"
#include "support/listing.h"
#include "support/picture_files.h"

namespace terevox {
namespace {

using namespace testing_support;
using pixels::BitOrder;
using pixels::LayoutKind;
using pixels::LayoutSpec;

// Plays keys into the app, then reads back the options, the window's text or the finished listing.
// p queues the keys, and App::Run works through them and returns with the screen as the last key
// left it, so the checks come after each run. Options live in t.st.options and outlast a run, so
// the loops over cases set them anew. The listing test does without the fixture: it gives
// ListBothWays one picture, keys for the screen and arguments for the command line, and compares
// the two listings.
const uint16_t kPgDn = pc::KeyWord(pc::kPgDn), kPgUp = pc::KeyWord(pc::kPgUp);

class PixelsWindow : public AppTest {
 public:
  void SetUp() override { Start(); }
};

TEST_F(PixelsWindow, LinesSetTheLayoutTheBitsAndTheTileSet) {
  // The layout line steps through the presets (vga first, atari-st last),
  // then the layouts no preset names at their lowest bit depth (snes last).
  const struct {
    const char* name;
    // Played after Alt+X, from the first line of the first part. Up from a part's first line wraps
    // to its last, and Space steps a value as Right does. With four PgDn the window goes to parts
    // 2, 3, 4 and 4 again, two PgUp lead back to part 2, and Up and Space turn the tile map on; a
    // fourth press that wrapped round would end elsewhere.
    std::vector<uint16_t> keys;
    // An empty spec is the default, vga with 8 bits. The bits line keeps to depths the layout has:
    // snes goes round 2, 4 and 8, so Right from 2 gives 4 and Left gives 8, while cga and chunky
    // stay where they are.
    LayoutSpec layout;
    // For unique, 0 is off, 1 lists each block once and 2 matches flips too: Left from 0 gives 2,
    // and Right from there is 0 again.
    int8_t unique, tilemap, pixels;
  } cases[] = {
      {"one step: mode-x", {kPgDn, KEY_RIGHT, KEY_ENTER}, {LayoutKind::kModeX, 8}, 0, 0, 0},
      {"two steps: ega", {kPgDn, KEY_RIGHT, KEY_SPACE, KEY_ENTER}, {LayoutKind::kPlanar, 4}, 0, 0, 0},
      {"left wraps to snes, 2 bits", {kPgDn, KEY_LEFT, KEY_ENTER}, {LayoutKind::kSnes, 2}, 0, 0, 0},
      {"nine steps: gba, low bits first",
       {kPgDn, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
        KEY_ENTER},
       {LayoutKind::kPacked, 4, BitOrder::kLsb}, 0, 0, 0},
      {"ega with 5 bits", {kPgDn, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_ENTER}, {LayoutKind::kPlanar, 5}, 0, 0,
       0},
      {"snes skips 3 bits", {kPgDn, KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_ENTER}, {LayoutKind::kSnes, 4}, 0, 0, 0},
      {"snes wraps to 8 bits", {kPgDn, KEY_LEFT, KEY_DOWN, KEY_LEFT, KEY_ENTER}, {LayoutKind::kSnes, 8}, 0, 0, 0},
      {"cga keeps its 2 bits", {kPgDn, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_ENTER},
       {LayoutKind::kCga, 2}, 0, 0, 0},
      {"chunky keeps its 8 bits", {kPgDn, KEY_DOWN, KEY_LEFT, KEY_ENTER}, {}, 0, 0, 0},
      {"unique with flips", {kPgDn, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, {}, 2, 0, 0},
      {"unique wraps to off", {kPgDn, KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER}, {}, 0, 0, 0},
      {"up wraps to the tile map", {kPgDn, KEY_UP, KEY_SPACE, KEY_ENTER}, {}, 0, 1, 0},
      {"back to the first part", {kPgDn, kPgUp, KEY_DOWN, KEY_SPACE, KEY_ENTER}, {}, 0, 0, 1},
      {"the keypad's PgDn", {pc::KeyWord(pc::kPadPgDn), KEY_UP, KEY_SPACE, KEY_ENTER}, {}, 0, 1, 0},
      {"PgDn on the last part stays", {kPgDn, kPgDn, kPgDn, kPgDn, kPgUp, kPgUp, KEY_UP, KEY_SPACE, KEY_ENTER}, {}, 0, 1, 0},
      {"Esc leaves them", {kPgDn, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_ESC}, {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case would count its steps from what the case before it accepted. The Esc
    // case expects these same values back.
    t.st.options.PixelLayout = {};
    t.st.options.Unique = t.st.options.TileMap = t.st.options.ListPixels = 0;
    p.Press(KEY_ALT_X);
    for (uint16_t k : c.keys) p.Press(k);
    App::Run();
    EXPECT_EQ(t.st.options.PixelLayout, c.layout);
    EXPECT_EQ(t.st.options.Unique, c.unique);
    EXPECT_EQ(t.st.options.TileMap, c.tilemap);
    EXPECT_EQ(t.st.options.ListPixels, c.pixels);
    // The window is drawn on page 1, so page 0 being active again means that Enter or Esc has
    // closed it.
    EXPECT_EQ(scr.GetActivePage(), 0);
  }
}

TEST_F(PixelsWindow, TheSecondPartShowsTheLayoutAsItIs) {
  const struct {
    // The name depends on the bits and their order as well as the kind: planar with 4 bits reads
    // ega, but with 3 just planar.
    LayoutSpec layout;
    const char* shown;
    const char* bits;
  } cases[] = {
      {{}, " vga (chunky) ", " 8 bits "},
      {{LayoutKind::kPlanar, 4}, " ega (planar) ", " 4 bits "},
      {{LayoutKind::kPlanar, 3}, " planar ", " 3 bits "},
      {{LayoutKind::kCga, 2}, " cga ", " 2 bits "},
      {{LayoutKind::kPacked, 1}, " font (packed) ", " 1 bit "},
      {{LayoutKind::kPacked, 4, BitOrder::kLsb}, " gba (packed) ", " 4 bits, first pixel low "},
      {{LayoutKind::kPacked, 2, BitOrder::kLsb}, " packed ", " 2 bits, first pixel low "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    t.st.options.PixelLayout = c.layout;
    p.Press({KEY_ALT_X, kPgDn});
    // Neither Enter nor Esc is queued yet, so the window is still open when its text is read.
    App::Run();
    // The title's 19 characters, 26 spaces and the mark's 9 fill the 54 columns read.
    EXPECT_EQ(ShownText(13, 6, 54), "  >>> extra options" + std::string(26, ' ') + "part 2/4 ");
    EXPECT_EQ(Text(1, 14, 9, 23), "layout ...............:");
    EXPECT_EQ(Text(1, 38, 9, static_cast<int>(std::string(c.shown).size())), c.shown);
    // Bright white on blue marks the value in focus; turning to a part puts the focus on its first
    // line.
    EXPECT_EQ(Attr(1, 38, 9), 0x1F);
    EXPECT_EQ(Text(1, 14, 10, 23), "bits a pixel .........:");
    EXPECT_EQ(Text(1, 38, 10, static_cast<int>(std::string(c.bits).size())), c.bits);
    EXPECT_EQ(Text(1, 14, 11, 23), "each block once ......:");
    EXPECT_EQ(Text(1, 38, 11, 5), " off ");
    EXPECT_EQ(Text(1, 14, 12, 23), "tile map .............:");
    p.Press(KEY_ESC);
    App::Run();
  }
  // The first part is as it was, with its own mark.
  p.Press({KEY_ALT_X, kPgDn, kPgUp});
  App::Run();
  // Going back must redraw the lines as well as the mark: row 9 held the layout line a key before.
  EXPECT_EQ(ShownText(13, 6, 54), "  >>> extra options" + std::string(26, ' ') + "part 1/4 ");
  EXPECT_EQ(Text(1, 14, 9, 23), "palette after body ...:");
  p.Press(KEY_ESC);
  App::Run();
}

TEST_F(PixelsWindow, HelpListsTheSecondPartsLines) {
  p.Press({KEY_F1, kPgDn, kPgDn});
  App::Run();
  std::string all;
  // The line breaks keep a key from being found across the end of one row and the start of the
  // next.
  for (int row = 6; row < 21; ++row) all += ShownText(14, row, 52) + "\n";
  for (const char* key : {"PgDn / PgUp", "pixel layout", "bits a pixel", "tile map"})
    EXPECT_NE(all.find(key), std::string::npos) << key << "\n" << all;
  p.Press(KEY_ESC);
  App::Run();
}

// A picture of 4 x 2 blocks of 8 x 4 pixels, indices 0 to 3: block 1 is
// block 0 mirrored left-right, block 2 repeats block 0.
std::string Tiles() {
  Sprite s = Pattern(32, 8, 4);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      // Odd columns count backwards, which mirrors them: at x = 8, bx is 1 and in is 7, as at x =
      // 7.
      const uint32_t bx = x / 8, in = bx % 2 == 0 ? x % 8 : 7 - x % 8;
      // Column 3 climbs by 3 a row instead of 1, so it is not just block 1 again. The lower blocks
      // are shifted by their column; with a shift of 0 the first of them repeats block 0, since y
      // and y + 4 agree modulo 4.
      s.pixels[y * 32 + x] = static_cast<uint8_t>((in + y * (bx < 3 ? 1 : 3) + (y >= 4 ? bx : 0)) % 4);
    }
  return BmpFile(s);
}

TEST(PixelsListing, TheScreenListsWhatTheCommandLineLists) {
  ScratchDir dir;
  const std::string in = dir / "tiles.bmp";
  WriteFile(in, Tiles());
  const struct {
    const char* what;
    // Played inside the window, so no Alt+X, Enter or F2 stands here. For nes, Left wraps from vga
    // to snes, one Right returns to vga and six more arrive; gba is nine steps right or seven
    // left, so the line has sixteen positions. PgDn starts on the next part's first line,
    // whichever line it leaves.
    std::vector<uint16_t> keys;
    std::vector<std::string> args;
  } cases[] = {
      {"ega", {kPgDn, KEY_RIGHT, KEY_RIGHT}, {"--layout=ega"}},
      {"nes, each block once with flips, a tile map",
       {kPgDn, KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN,
        KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT},
       {"--layout=nes", "--unique=flips", "--tilemap"}},
      {"planar, 3 bits, each block once",
       {kPgDn, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT},
       {"--layout=planar", "--bpp=3", "--unique"}},
      {"gba with a tile map", {kPgDn, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_UP,
                                KEY_SPACE},
       {"--layout=gba", "--tilemap"}},
      // The third part's sprite and packing options on the distinct blocks.
      {"each block once, a mask of colour 0",
       {kPgDn, KEY_DOWN, KEY_DOWN, KEY_RIGHT, kPgDn, KEY_RIGHT, KEY_DOWN, KEY_SPACE},
       {"--unique", "--transparent=0", "--mask"}},
      {"each block once, mode 13h code",
       {kPgDn, KEY_DOWN, KEY_DOWN, KEY_RIGHT, kPgDn, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_RIGHT},
       {"--unique", "--transparent=0", "--sprite-code=13h"}},
      {"each block once, a tile map, lz4",
       {kPgDn, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_SPACE, kPgDn, KEY_UP, KEY_UP, KEY_LEFT},
       {"--unique", "--tilemap", "--compress=lz4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BothListings both = ListBothWays(dir, in, {c.keys, c.args, {KEY_F10}});
    // Both runs must succeed first, or two failed ones could pass by leaving equal, empty
    // listings.
    ASSERT_EQ(both.status, 0);
    ASSERT_EQ(both.line.status, 0) << both.line.err;
    EXPECT_EQ(both.screen, both.line_listing);
  }
}

}  // namespace
}  // namespace terevox
