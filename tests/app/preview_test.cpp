// F5's preview page through the headless platform: the half-block cells and
// their 24-bit colours, the live keys, and the main screen it returns to.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/colour.h"
#include "support/app.h"
#include "support/picture_files.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

Rgb Inverted(Rgb c) { return {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)}; }

// Page 3 as it was shown when a key was asked for.
struct Shot {
  std::vector<uint8_t> page;
  std::vector<RgbCell> rich;
  int8_t active_page;
  std::string Text(int left, int top, int length) const {
    std::string s;
    for (int n = 0; n < length; ++n) s += static_cast<char>(page[(top * kColumns + left + n) * 2]);
    return s;
  }
  std::string Line(int top) const {
    std::string s = Text(0, top, kColumns);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

struct PreviewPage : testing_support::AppTest {
  ScratchDir dir;
  std::vector<Shot> shots;

  void SetUp() override {
    Start();
    p.before_key = [this](uint16_t) { shots.push_back({p.shown, p.shown_rich, scr.video().active_page}); };
  }

  void Accept(const std::string& bytes) {
    WriteFile(dir / "pic.raw", bytes);
    Set(t.st.Inputfile, dir / "pic.raw");
    t.st.TESTDUMMY = 1;
  }
  void Options(std::vector<int16_t> v) {
    OptionsSettingsRecord& o = t.st.options.OptionsSettings;
    o = {v[0], v[1], v[2], v[3], v[4], v[5]};
    for (int8_t s = SETTING_BLOCKSIZE_X; s <= SETTING_MAXSIZE; ++s) t.st.FormatOptionInfo(s);
  }
  // Runs the preview over the keys; true when it returned.
  bool Run(std::initializer_list<uint16_t> keys) {
    p.Press(keys);
    try {
      t.PreviewControl();
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
};

TEST_F(PreviewPage, HalfBlocksOfATinyPicture) {
  // 8 x 4 pixels holding 0 to 31; two 2 x 2 blocks at x 0 and x 3, gap 1.
  std::string bytes;
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(i);
  Accept(bytes);
  Options({2, 2, 1, 2, 1, 8});
  ASSERT_TRUE(Run({KEY_ESC}));
  ASSERT_EQ(shots.size(), 1u);
  const Shot& s = shots[0];
  EXPECT_EQ(s.active_page, 3);
  EXPECT_EQ(s.Line(0), " 2 x 1 blocks of 2 x 2, gap 1, maxsize 8" + std::string(31, ' ') + "zoom 1:1");
  EXPECT_EQ(s.Text(1, 1, 16), "block 0: x 0 y 0");
  EXPECT_EQ(s.Text(57, 1, 22), "blocksize / X -> 00002");
  EXPECT_EQ(s.page[1], 0x1F);  // white on blue
  const auto& vga = preview::VgaPalette();
  auto pixel = [&](int x, int y) -> Rgb {
    if (x >= 8 || y >= 4) return {};  // beyond the picture
    const Rgb c = vga[y * 8 + x];
    const bool in_block = y < 2 && (x < 2 || x == 3 || x == 4);
    if (in_block && x < 2) return Inverted(c);  // the cursor's block, outlined
    return in_block ? c : preview::Dimmed(c);
  };
  ASSERT_EQ(s.rich.size(), static_cast<size_t>(kPageCells));
  // The last row is the key line, in attribute cells.
  EXPECT_EQ(s.Line(kRows - 1).substr(0, 14), " Tab option  +");
  EXPECT_FALSE(s.rich[(kRows - 1) * kColumns].set);
  for (int row = 2; row < kRows - 1; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const int cell = row * kColumns + col;
      ASSERT_EQ(s.page[cell * 2], 0xDF) << col << "," << row;  // the upper half block
      ASSERT_TRUE(s.rich[cell].set);
      EXPECT_EQ(s.rich[cell].fore, pixel(col, 2 * (row - 2))) << col << "," << row;
      EXPECT_EQ(s.rich[cell].back, pixel(col, 2 * (row - 2) + 1)) << col << "," << row;
    }
  EXPECT_FALSE(s.rich[0].set);  // the top lines are attribute cells
  EXPECT_EQ(scr.GetActivePage(), 0);
  EXPECT_TRUE(p.shown_rich.empty());
}

// The transparent colour's pixels in a block show the checkerboard, the
// others their colours.
TEST_F(PreviewPage, TransparentPixelsAreCheckered) {
  std::string bytes;
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(i % 4);
  Accept(bytes);
  Options({8, 4, 0, 1, 1, 8});
  t.st.options.Transparent = 1;
  ASSERT_TRUE(Run({KEY_ESC}));
  ASSERT_EQ(shots.size(), 1u);
  const std::vector<RgbCell>& rich = shots[0].rich;
  // Pixels (1, 1) and (1, 2) inside the cursor's outline, and (2, 1).
  EXPECT_EQ(rich[2 * kColumns + 1].back, (Rgb{0xC0, 0xC0, 0xC0}));
  EXPECT_EQ(rich[3 * kColumns + 1].fore, (Rgb{0x80, 0x80, 0x80}));
  EXPECT_EQ(rich[2 * kColumns + 2].back, preview::VgaPalette()[2]);
}

TEST_F(PreviewPage, KeysStepTheOptionsLiveAndTheMainScreenFollows) {
  // 320 x 200 pixels, each line in the colour of its number.
  std::string lines;
  for (int y = 0; y < 200; ++y) lines += std::string(320, static_cast<char>(y));
  Accept(lines);
  const std::vector<uint8_t> main_before(scr.video().Page(0), scr.video().Page(0) + kPageBytes);
  const uint16_t kTab = 0x0F09, kShiftTab = 0x0F00, kMainPlus = 0x0D2B, kMainMinus = 0x0C2D, kAltMainPlus = 0x8300,
                 kRight = 0x4DE0, kDown = 0x50E0, kZ = 0x2C7A, kPgDn = 0x51E0, kF5 = 0x3F00;
  ASSERT_TRUE(Run({KEY_PAD_PLUS, kMainPlus, kTab, kTab, KEY_ALT_PAD_PLUS, kShiftTab, kMainMinus, kAltMainPlus,
                   KEY_PAD_MINUS, kRight, kDown, kZ, kPgDn, kF5}));
  const struct {
    const char* grid;
    const char* cursor;  // the cursor's block, then the chosen option
  } kAfter[] = {
      {"5 x 5 blocks of 32 x 32, gap 1, maxsize 320", "block 0: x 0 y 0"},   // on entry
      {"5 x 5 blocks of 33 x 32, gap 1, maxsize 320", "block 0: x 0 y 0"},   // keypad +
      {"5 x 5 blocks of 34 x 32, gap 1, maxsize 320", "block 0: x 0 y 0"},   // main +
      {"5 x 5 blocks of 34 x 32, gap 1, maxsize 320", "block 0: x 0 y 0"},   // Tab: blocksize / Y
      {"5 x 5 blocks of 34 x 32, gap 1, maxsize 320", "block 0: x 0 y 0"},   // Tab: blockspace
      {"5 x 5 blocks of 34 x 32, gap 11, maxsize 320", "block 0: x 0 y 0"},  // Alt+keypad +
      {"5 x 5 blocks of 34 x 32, gap 11, maxsize 320", "block 0: x 0 y 0"},  // Shift+Tab: blocksize / Y
      {"5 x 5 blocks of 34 x 31, gap 11, maxsize 320", "block 0: x 0 y 0"},  // main -
      {"5 x 5 blocks of 34 x 41, gap 11, maxsize 320", "block 0: x 0 y 0"},  // Alt+main +
      {"5 x 5 blocks of 34 x 40, gap 11, maxsize 320", "block 0: x 0 y 0"},  // keypad -
      {"5 x 5 blocks of 34 x 40, gap 11, maxsize 320", "block 1: x 45 y 0"},   // Right
      {"5 x 5 blocks of 34 x 40, gap 11, maxsize 320", "block 6: x 45 y 51"},  // Down
  };
  ASSERT_GE(shots.size(), std::size(kAfter) + 2);
  for (size_t k = 0; k < std::size(kAfter); ++k) {
    EXPECT_EQ(shots[k].Text(1, 0, static_cast<int>(strlen(kAfter[k].grid))), kAfter[k].grid) << "after key " << k;
    EXPECT_EQ(shots[k].Text(1, 1, static_cast<int>(strlen(kAfter[k].cursor))), kAfter[k].cursor) << "after key " << k;
  }
  EXPECT_EQ(shots[3].Text(57, 1, 22), "blocksize / Y -> 00032");
  EXPECT_EQ(shots[4].Text(57, 1, 22), "blockspace    -> 00001");
  EXPECT_EQ(shots[12].Text(71, 0, 8), "zoom 1:2");
  // PgDn at 1:2: from line 0 down by a window of 188 lines (47 rows above
  // the key line), to the last window of the 244 lines the grid covers; the
  // first cell shows line 56.
  const auto& vga = preview::VgaPalette();
  EXPECT_EQ(shots[12].rich[2 * kColumns].fore, vga[0]);
  EXPECT_EQ(shots[13].rich[2 * kColumns].fore, vga[56]);
  EXPECT_EQ(shots[13].rich[2 * kColumns].back, vga[58]);
  // Back on page 0: only the three value fields that changed differ.
  EXPECT_EQ(scr.GetActivePage(), 0);
  const uint8_t* main_after = scr.video().Page(0);
  const char* values[] = {"00034", "00040", "00011"};
  std::vector<int> changed;
  for (int cell = 0; cell < kPageCells; ++cell)
    if (main_after[cell * 2] != main_before[cell * 2] || main_after[cell * 2 + 1] != main_before[cell * 2 + 1])
      changed.push_back(cell);
  std::vector<int> expected;
  for (int row : {13, 14, 15})
    for (int col = 54; col < 59; ++col)
      if (main_before[(row * 80 + col) * 2] != static_cast<uint8_t>(values[row - 13][col - 54]))
        expected.push_back(row * 80 + col);
  EXPECT_EQ(changed, expected);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(p.shown, std::vector<uint8_t>(main_after, main_after + kPageBytes));
}

// A layout other than chunky: the top line names it (without the block's
// bytes when they do not fit), and a pixel whose index its bits cannot hold
// shows in magenta.
TEST_F(PreviewPage, ALayoutIsNamedAndItsUnfitPixelsStandOut) {
  std::string bytes;
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(i % 8);
  Accept(bytes);
  const struct {
    std::vector<int16_t> options;
    pixels::LayoutSpec layout;
    std::string left;  // the line up to the zoom
  } cases[] = {
      {{8, 4, 0, 1, 1, 8}, {pixels::LayoutKind::kPacked, 2},
       " 1 x 1 blocks of 8 x 4, gap 0, maxsize 8  layout packed, 2 bits"},
      {{8, 4, 1000, 1, 1, 1000}, {pixels::LayoutKind::kPlanar, 2},
       " 1 x 1 blocks of 8 x 4, gap 1000, maxsize 1000  layout planar, 2 bits"},
      {{8, 4, 1000, 10, 10, 1000}, {pixels::LayoutKind::kPlanar, 2},
       " 10 x 10 blocks of 8 x 4, gap 1000, maxsize 1000  layout planar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    shots.clear();
    Options(c.options);
    t.st.options.PixelLayout = c.layout;
    ASSERT_TRUE(Run({KEY_ESC}));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].Line(0), c.left + std::string(71 - c.left.size(), ' ') + "zoom 1:1");
  }
  // Pixels (1, 1) and (5, 1) of the first grid: indices 1 and 5, off the
  // cursor's outline.
  shots.clear();
  Options(cases[0].options);
  t.st.options.PixelLayout = cases[0].layout;
  ASSERT_TRUE(Run({KEY_ESC}));
  EXPECT_EQ(shots[0].rich[2 * kColumns + 1].back, preview::VgaPalette()[1]);
  EXPECT_EQ(shots[0].rich[2 * kColumns + 5].back, (Rgb{255, 0, 255}));
  // Chunky holds every index.
  shots.clear();
  t.st.options.PixelLayout = {};
  ASSERT_TRUE(Run({KEY_ESC}));
  EXPECT_EQ(shots[0].rich[2 * kColumns + 5].back, preview::VgaPalette()[5]);
}

// With each block once, a block that repeats an earlier one is tinted and
// the cursor line says which it repeats. A picture of 4 x 1 blocks of 8 x 4,
// indices 0 to 3: block 1 is block 0 mirrored left-right, block 2 repeats
// block 0, block 3 is new.
TEST_F(PreviewPage, RepeatedBlocksAreMarked) {
  Sprite sprite = Pattern(32, 4, 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      const uint32_t bx = x / 8, in = bx % 2 == 0 ? x % 8 : 7 - x % 8;
      sprite.pixels[y * 32 + x] = static_cast<uint8_t>((in + y * (bx < 3 ? 1 : 3)) % 4);
    }
  Accept(BmpFile(sprite));
  Options({8, 4, 0, 4, 1, 32});
  auto colour = [&](uint32_t x, uint32_t y) {
    const Colour c = sprite.palette[sprite.At(x, y)];
    return Rgb{c.r, c.g, c.b};
  };
  auto tinted = [](Rgb c) {
    return Rgb{uint8_t((c.r + 0) / 2), uint8_t((c.g + 170) / 2), uint8_t((c.b + 255) / 2)};
  };
  const struct {
    int8_t unique;
    const char* block1;  // the cursor line on block 1
    bool block1_tinted;
  } cases[] = {
      {0, "block 1: x 8 y 0 ", false},
      {1, "block 1: x 8 y 0 ", false},
      {2, "block 1: x 8 y 0, repeats block 0 mirrored left-right ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unique));
    shots.clear();
    t.PreviewView = {};
    t.st.options.Unique = c.unique;
    ASSERT_TRUE(Run({pc::KeyWord(pc::kRight), KEY_ESC}));
    ASSERT_EQ(shots.size(), 2u);
    // Pixels (1, 1), (9, 1), (17, 1) and (25, 1), off the outlines.
    const std::vector<RgbCell>& rich = shots[0].rich;
    EXPECT_EQ(rich[2 * kColumns + 1].back, colour(1, 1));
    EXPECT_EQ(rich[2 * kColumns + 9].back, c.block1_tinted ? tinted(colour(9, 1)) : colour(9, 1));
    EXPECT_EQ(rich[2 * kColumns + 17].back, c.unique != 0 ? tinted(colour(17, 1)) : colour(17, 1));
    EXPECT_EQ(rich[2 * kColumns + 25].back, colour(25, 1));
    EXPECT_EQ(shots[0].Text(1, 1, 17), "block 0: x 0 y 0 ");
    EXPECT_EQ(shots[1].Text(1, 1, static_cast<int>(std::string(c.block1).size())), c.block1);
  }
}

TEST_F(PreviewPage, APictureShowsItsIndicesInItsOwnPalette) {
  const Sprite sprite = Pattern(6, 6, 5);
  Accept(PngFile(sprite));
  Options({6, 6, 0, 1, 1, 6});  // one block over the whole picture
  ASSERT_TRUE(Run({KEY_ESC}));
  const Shot& s = shots[0];
  // Pixels (1, 2) and (1, 3): inside the block, off its outline.
  const Colour top = sprite.palette[sprite.At(1, 2)], bottom = sprite.palette[sprite.At(1, 3)];
  EXPECT_EQ(s.rich[3 * kColumns + 1].fore, (Rgb{top.r, top.g, top.b}));
  EXPECT_EQ(s.rich[3 * kColumns + 1].back, (Rgb{bottom.r, bottom.g, bottom.b}));
}

// A picture's lines are its width, as F2 takes them: a picture whose width
// changed since F3 is shown at its new width, and the field follows.
TEST_F(PreviewPage, APictureWiderSinceF3IsShownAtItsWidth) {
  const Sprite sprite = Pattern(10, 2, 5);
  Accept(PngFile(sprite));
  Options({2, 2, 0, 1, 1, 6});  // MaxSize as F3 took the picture, 6 pixels wide then
  ASSERT_TRUE(Run({KEY_ESC}));
  EXPECT_EQ(shots[0].Line(0).substr(0, 41), " 1 x 1 blocks of 2 x 2, gap 0, maxsize 10");
  // Pixel (7, 0) over (7, 1), outside the block: past the width F3 saw.
  const Colour top = sprite.palette[sprite.At(7, 0)], bottom = sprite.palette[sprite.At(7, 1)];
  EXPECT_EQ(shots[0].rich[2 * kColumns + 7].fore, preview::Dimmed(Rgb{top.r, top.g, top.b}));
  EXPECT_EQ(shots[0].rich[2 * kColumns + 7].back, preview::Dimmed(Rgb{bottom.r, bottom.g, bottom.b}));
  EXPECT_EQ(t.st.options.OptionsSettings.MaxSize, 10);
  EXPECT_EQ(Text(0, 54, 18, 5), "00010");
}

TEST_F(PreviewPage, WithoutInputOrColoursOrRows) {
  // No input accepted: the grid over colour 0 alone; 16 colours: the note;
  // a 24-row window: the picture ends above the key line in its last row.
  p.rich_depth = 16;
  p.visible_rows = 24;
  Options({2, 2, 1, 2, 1, 8});
  ASSERT_TRUE(Run({KEY_ESC}));
  const Shot& s = shots[0];
  EXPECT_NE(s.Line(1).find("colours approximate"), std::string::npos) << s.Line(1);
  EXPECT_TRUE(s.rich[22 * kColumns].set);
  EXPECT_FALSE(s.rich[23 * kColumns].set);
  EXPECT_EQ(s.Line(23).substr(0, 4), " Tab");
  EXPECT_FALSE(s.rich[24 * kColumns].set);
  EXPECT_EQ(s.rich[2 * kColumns + 5].fore, Rgb{});
}

// A pan (keys or wheel) that leaves the cursor's block out of sight moves
// the cursor to the first block in sight; a pan that keeps it in sight
// leaves it. A click on a key of the bottom line acts as that key.
TEST_F(PreviewPage, PanningKeepsTheCursorInSightAndTheKeyLineClicks) {
  // 320 x 200 pixels; blocks of 32 x 32, gap 1; at 1:1 the 47 rows above
  // the key line show 94 pixel lines and 80 columns.
  std::string lines;
  for (int y = 0; y < 200; ++y) lines += std::string(320, static_cast<char>(y));
  using B = Event::Button;
  const struct {
    const char* what;
    std::vector<Event> events;
    const char* cursor;
  } cases[] = {
      {"PgDn: band 0 out of sight, the first block at line 94", {Event::Key(pc::KeyWord(pc::kPgDn))},
       "block 10: x 0 y 66"},
      {"End: column 80 holds block 2", {Event::Key(pc::KeyWord(pc::kEnd))}, "block 2: x 66 y 0"},
      {"a notch of the wheel keeps block 0 in sight", {Event::Mouse(B::kWheelDown, Event::Action::kWheel, 10, 10)},
       "block 0: x 0 y 0"},
      {"a click on PgDn in the key line", {Event::Mouse(B::kLeft, Event::Action::kPress, 44, 49)},
       "block 10: x 0 y 66"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Accept(lines);
    Options({32, 32, 1, 5, 5, 320});
    t.PreviewView = {};
    shots.clear();
    for (const Event& e : c.events) p.Press(e);
    p.Press(KEY_ESC);
    ASSERT_TRUE(Run({}));
    ASSERT_FALSE(shots.empty());  // the last one: before Esc
    EXPECT_EQ(shots.back().Text(1, 1, static_cast<int>(strlen(c.cursor))), c.cursor);
  }
  // z in the key line zooms.
  t.PreviewView = {};
  p.Press(Event::Mouse(B::kLeft, Event::Action::kPress, 62, 49));
  p.Press(KEY_ESC);
  ASSERT_TRUE(Run({}));
  EXPECT_EQ(t.PreviewView.zoom, preview::Zoom::k2);
}

TEST_F(PreviewPage, AResizeLaysThePageOutAsIfOpenedAtTheNewSize) {
  // 320 x 200 pixels, each line in the colour of its number; blocks of 32 x
  // 32, gap 1. At 24 rows 44 pixel lines show, at 50 rows 96: the cursor's
  // block one band down (lines 33 to 64) is in sight at 50 rows only.
  std::string lines;
  for (int y = 0; y < 200; ++y) lines += std::string(320, static_cast<char>(y));
  Accept(lines);
  // A shot at every event, the resize too: the page before it and after.
  p.before_key = nullptr;
  p.before_event = [this](const Event&) { shots.push_back({p.shown, p.shown_rich, scr.video().active_page}); };
  // A cell that is not set keeps the colours it had last: they show nothing.
  auto Shown = [](std::vector<RgbCell> rich) {
    for (RgbCell& cell : rich)
      if (!cell.set) cell = {};
    return rich;
  };
  const uint16_t kDown = pc::KeyWord(pc::kDown);
  const struct {
    const char* what;
    int from, to;
    std::vector<uint16_t> keys;  // before the resize
  } kCases[] = {
      {"grown from 24 to 50 rows", 24, kRows, {}},
      {"shrunk to 24 rows with the cursor one band down", kRows, 24, {kDown}},
  };
  for (const auto& c : kCases) {
    // Opened at the new size: the page the resize must give.
    t.PreviewView = {};
    shots.clear();
    p.visible_rows = c.to;
    for (uint16_t k : c.keys) p.Press(k);
    ASSERT_TRUE(Run({KEY_ESC})) << c.what;
    const Shot want = shots.back();

    t.PreviewView = {};
    shots.clear();
    p.visible_rows = c.from;
    for (uint16_t k : c.keys) p.Press(k);
    p.Resize(c.to, kColumns);
    ASSERT_TRUE(Run({KEY_ESC})) << c.what;
    ASSERT_GE(shots.size(), 2u) << c.what;
    const Shot& before = shots[shots.size() - 2];
    const Shot& after = shots.back();
    EXPECT_FALSE(Shown(before.rich) == Shown(after.rich)) << c.what;
    EXPECT_TRUE(Shown(after.rich) == Shown(want.rich)) << c.what;
    EXPECT_TRUE(after.page == want.page) << c.what;
  }
}

TEST_F(PreviewPage, UnreadableInputShowsTheErrorBox) {
  Accept("x");
  std::filesystem::remove(dir / "pic.raw");
  ASSERT_TRUE(Run({KEY_ENTER}));  // closes the error box
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].active_page, 1);
  EXPECT_EQ(scr.GetActivePage(), 0);
}

// A picture without indices to show (true colour without a remap, or
// damaged): the error box, and the status bar gives the reason the command
// line's --preview gives, as F2 does.
TEST_F(PreviewPage, APictureWithoutIndicesSaysWhy) {
  const struct {
    std::string bytes, reason;
  } cases[] = {
      {BmpTrueColourFile(20, 15), "BMP with 24 bits per pixel is not indexed"},
      {PngTrueColourFile(20, 15), "PNG has 300 colours, more than the 256 a palette holds"},
      {PcxFile(Pattern(8, 200, 16), {.depth = 1, .planes = 4, .rle = false}).substr(0, 200),
       "PCX data ends in row 19 of 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Accept(c.bytes);
    shots.clear();
    std::string box;
    p.before_key = [&](uint16_t) {
      shots.push_back({p.shown, p.shown_rich, scr.video().active_page});
      box = Text(1, 27, 13, 19);
    };
    ASSERT_TRUE(Run({KEY_ENTER}));  // closes the error box
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].active_page, 1);
    EXPECT_EQ(box, "ERROR: bad picture.");
    EXPECT_EQ(scr.GetActivePage(), 0);
    EXPECT_EQ(Text(0, 1, 22, 63), Padded(c.reason, 63));
    const std::string png = dir / "view.png";
    const Outcome line = RunTerevox({"--preview=" + png, dir / "pic.raw"}, dir.path());
    EXPECT_EQ(line.status, 1);
    EXPECT_EQ(line.err, "terevox: '" + dir / "pic.raw" + "': " + c.reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

TEST_F(PreviewPage, GridThatCannotBeShownSaysWhy) {
  Accept("abc");
  Options({2, 2, 1, 2, 1, 0});
  ASSERT_TRUE(Run({KEY_ESC}));
  EXPECT_EQ(shots[0].Text(1, 3, 39), "maxsize 0 makes a picture without width");
}

}  // namespace
}  // namespace terevox
