// Start-up, the main screen image, the main key loop and quitting, through
// the headless platform.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/app.h"
#include "support/main_screen.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Checks the main screen image, the first frames, the key loop, quitting and whole F2 runs, all
// without a real display. The image is compared with a second description of the layout, which
// works out each cell from its position. The other tests queue their keys first and then run the
// program until it ends. What happens in between is caught by the before_key hook, which runs when
// a key is about to be read and so sees the result of the key before it. Hooks and platform
// settings must therefore be in place before the run starts.
struct Cell {
  uint8_t ch;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};

// Gives both bytes in hex, since frame characters do not print well: the top-left corner reads
// "char DAh attr 7Fh".
std::string Describe(const Cell& c) {
  char text[32];
  std::snprintf(text, sizeof text, "char %02Xh attr %02Xh", c.ch, c.attr);
  return text;
}

// What the main screen image holds at (col, row), worked out cell by cell
// from the layout: which frame border the cell is on, which text covers it.
Cell ExpectedBackground(int col, int row) {
  // The order of the tests decides what covers what: the blank lower half, then texts, the help
  // line, the bars and rules, and the box borders last. A text lying on a border wins because it
  // returns first.
  if (row >= 24) return {' ', 0x07};

  // The hot column counts from the screen's left edge, not from the start of the text. At (48, 4)
  // it gives the M attribute 74h, red on light grey, while the letters beside it have 70h.
  for (const MainScreenText& t : kMainScreenTexts) {
    const int len = static_cast<int>(std::strlen(t.text));
    if (row == t.row && col >= t.col && col < t.col + len)
      return {static_cast<uint8_t>(t.text[col - t.col]), static_cast<uint8_t>(col == t.hot ? 0x74 : 0x70)};
  }
  const char* help = "[F2]-Start [F3]-InputFile [F4]-OutputFile [F10]-Quit";
  // The help text is 52 characters long, so columns 1 to 52 map to indices 0 to 51. This must come
  // before the fill of row 22 below, which would blank it.
  if (row == 22 && col >= 1 && col <= 52) return {static_cast<uint8_t>(help[col - 1]), 0x1A};

  // Columns 0 and 79 are left out and fall through to the outer box, so its sides run unbroken
  // past the bars and rules.
  const bool inner_span = col >= 1 && col <= 78;
  if (row == 1 && inner_span) return {' ', 0x11};
  if (row == 2 && inner_span) return {0xC4, 0x78};
  if (row == 21 && inner_span) return {0xC4, 0x7F};
  if (row == 22 && inner_span) return {' ', 0x11};

  // All four edges belong to the box: the outer one has its border on columns 0 and 79 and on rows
  // 0 and 23. A raised box is lit from the top left, a sunken one from the bottom right.
  struct Box {
    int l, t, r, b;
    bool raised;
  };
  static const Box boxes[] = {
      {0, 0, 79, 23, true},   {1, 3, 35, 12, true},   {2, 4, 34, 7, false},   {2, 8, 34, 11, false},
      {1, 13, 35, 17, true},  {12, 14, 34, 16, false}, {36, 3, 65, 9, true},  {66, 3, 78, 9, true},
      {36, 10, 65, 19, true}, {66, 10, 78, 18, true},
  };
  // Boxes nest, so the smallest box whose border the cell lies on wins.
  const Box* on = nullptr;
  for (const Box& b : boxes) {
    const bool inside = col >= b.l && col <= b.r && row >= b.t && row <= b.b;
    const bool border = inside && (col == b.l || col == b.r || row == b.t || row == b.b);
    if (border && (on == nullptr || (b.r - b.l) * (b.b - b.t) < (on->r - on->l) * (on->b - on->t))) on = &b;
  }
  // Neither text, bar nor border: the plain light grey surface.
  if (on == nullptr) return {' ', 0x70};
  // 7Fh is white and 78h dark grey, both on light grey. Sunken boxes swap them, so the
  // bottom-right corner at (34, 7) is D9h with the white 7Fh.
  const uint8_t lit = on->raised ? 0x7F : 0x78;
  const uint8_t shaded = on->raised ? 0x78 : 0x7F;
  const bool left = col == on->l, right = col == on->r, top = row == on->t, bottom = row == on->b;
  // Corners come before edges, since a corner cell also counts as top or bottom and would
  // otherwise get a straight line. The two mixed corners differ: top right is shaded, bottom left
  // is lit.
  if (top && left) return {0xDA, lit};
  if (top && right) return {0xBF, shaded};
  if (bottom && left) return {0xC0, lit};
  if (bottom && right) return {0xD9, shaded};
  if (top) return {0xC4, lit};
  if (bottom) return {0xC4, shaded};
  if (left) return {0xB3, lit};
  return {0xB3, shaded};
}

// A cell is two bytes, the character and then its attribute, in rows of 80. (53, 22) starts at
// byte (22 * 80 + 53) * 2 = 3626. The position is not checked against the page.
Cell At(const uint8_t* page, int col, int row) {
  const uint8_t* p = page + (row * 80 + col) * 2;
  return {p[0], p[1]};
}

TEST(Background, EveryCellMatchesTheLayout) {
  const uint8_t* image = BACKGROUND();
  for (int row = 0; row < 50; ++row)
    for (int col = 0; col < 80; ++col) {
      const Cell want = ExpectedBackground(col, row);
      const Cell got = At(image, col, row);
      // Stops at the first wrong cell, so an image shifted by one cell gives one message and not
      // thousands.
      ASSERT_EQ(got, want) << "column " << col << ", row " << row << ": got " << Describe(got) << ", want "
                           << Describe(want);
    }
}

// These cells are written out by hand, so a mistake in ExpectedBackground shared with the image
// would still show here.
TEST(Background, LandmarkCells) {
  const uint8_t* image = BACKGROUND();
  EXPECT_EQ(At(image, 0, 0), (Cell{0xDA, 0x7F}));
  EXPECT_EQ(At(image, 79, 0), (Cell{0xBF, 0x78}));
  EXPECT_EQ(At(image, 0, 23), (Cell{0xC0, 0x7F}));
  EXPECT_EQ(At(image, 79, 23), (Cell{0xD9, 0x78}));
  EXPECT_EQ(At(image, 48, 4), (Cell{'M', 0x74}));
  EXPECT_EQ(At(image, 2, 4), (Cell{0xDA, 0x78}));  // sunken: top-left corner dark
  EXPECT_EQ(At(image, 34, 7), (Cell{0xD9, 0x7F}));
  EXPECT_EQ(At(image, 0, 2), (Cell{0xB3, 0x7F}));  // the rule does not join the frame
  EXPECT_EQ(At(image, 1, 22), (Cell{'[', 0x1A}));
  EXPECT_EQ(At(image, 53, 22), (Cell{' ', 0x11}));
}

TEST(StartUp, FirstScreen) {
  // No page has this number, so the check below also fails if no key was ever asked for.
  int first_shown_page = -1;
  App look;
  look.p.before_key = [&](uint16_t) {
    first_shown_page = look.scr.GetActivePage();
  };
  look.p.Press(KEY_F10);
  EXPECT_EQ(look.Run(), 0);
  EXPECT_EQ(first_shown_page, 0);
  EXPECT_FALSE(look.p.shown_cursor_visible);

  EXPECT_EQ(look.ShownText(2, 1, 28), "Terevox, version Dec 15 1997");
  EXPECT_EQ(look.ShownAttr(2, 1), 0x1C);
  EXPECT_EQ(look.ShownText(37, 6, 13), "(\xFE) hole file");
  EXPECT_EQ(look.ShownText(67, 6, 8), "(\xFE) byte");
  EXPECT_EQ(look.ShownAttr(38, 6), 0x70);
  EXPECT_EQ(look.ShownText(37, 7, 4), "( ) ");
  // The six block options in the order of their rows, 13 to 18, padded with zeros to five digits.
  const char* values[] = {"00032", "00032", "00001", "00005", "00005", "00320"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(look.ShownText(54, 13 + i, 5), values[i]) << "row " << 13 + i;
    EXPECT_EQ(look.ShownAttr(54, 13 + i), 0x7C);
    EXPECT_EQ(look.ShownText(59, 13 + i, 5), " byte");
  }
  const char* remarks[] = {"[X] blkinfo", "[X] filesiz", "[X] date", "[X] filenam", "[X] label"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(look.ShownText(67, 13 + i, static_cast<int>(std::strlen(remarks[i]))), remarks[i]);
    // Column 68 is the X between the brackets that start at column 67.
    EXPECT_EQ(look.ShownAttr(68, 13 + i), 0x70);
  }
  EXPECT_EQ(look.ShownText(69, 22, 10), "  ready...");
  // Two blanks lead the text, so column 71 is the r of "ready".
  EXPECT_EQ(look.ShownAttr(71, 22), 0x14);
  // Empty file and label fields; the lower half black.
  EXPECT_EQ(look.ShownText(15, 5, 19), std::string(19, ' '));
  EXPECT_EQ(look.ShownText(15, 9, 19), std::string(19, ' '));
  EXPECT_EQ(look.ShownText(13, 15, 21), std::string(21, ' '));
  for (int row = 24; row < 50; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(look.ShownAttr(col, row) >> 4, 0) << col << "," << row;
  // Page 1 was blanked for the start.
  for (int i = 0; i < 8000; ++i) ASSERT_EQ(look.scr.video().Page(1)[i], 0) << i;
  // The block options have their start values.
  EXPECT_EQ(look.t.st.options.OptionsSettings.BlockSize_X, 32);
  EXPECT_EQ(look.t.st.options.OptionsSettings.MaxSize, 320);
}

// Records every frame presented, not only the last.
struct RecordingPlatform : HeadlessPlatform {
  std::vector<std::vector<uint8_t>> frames;
  // The base class has to go first: it fills the shown page that is then copied.
  void Present(const Video& video) override {
    HeadlessPlatform::Present(video);
    frames.push_back(shown);
  }
};

TEST(StartUp, BlankPageWhileComposingThenTheWholeScreenAtOnce) {
  // Built by hand in place of App, so that the recording platform is the one the screen presents
  // to.
  RecordingPlatform p;
  Screen scr{p};
  Terevox t{scr};
  p.Press(KEY_F10);
  try {
    // Quitting leaves main by throwing ProgramExit, and the frames are examined after that.
    t.main();
  } catch (const ProgramExit&) {
  }
  // The first frame is the blank page, so a second is needed for the loop below to compare
  // anything. Every later frame must equal the finished page 0, which rules out a half-drawn one.
  ASSERT_GE(p.frames.size(), 2u);
  EXPECT_EQ(p.frames.front(), std::vector<uint8_t>(kPageBytes, 0)) << "page 1, blanked";
  const std::vector<uint8_t> main_screen(scr.video().Page(0), scr.video().Page(0) + kPageBytes);
  for (size_t i = 1; i < p.frames.size(); ++i) EXPECT_EQ(p.frames[i], main_screen) << "frame " << i;
}

TEST(StartUp, NoFiftyRowScreenEndsWithStatus36) {
  App app;
  app.p.can_show_8x50 = false;
  EXPECT_EQ(app.Run(), 36);
  // The message is taken by its stated length and not up to a terminator.
  EXPECT_EQ(app.p.console, std::string(kNo8x8Message, kNo8x8MessageLength));
}

TEST(MainKeyLoop, KeysWithoutMeaningChangeNothing) {
  App app;
  std::vector<uint8_t> before;
  std::vector<std::vector<uint8_t>> seen;
  int presents_at_first_key = -1;
  app.p.before_key = [&](uint16_t) {
    if (before.empty()) {
      before = app.p.shown;
      presents_at_first_key = app.p.presents;
    }
    // Copies the whole video memory, not just the shown page, so a change on a hidden page counts
    // too.
    seen.push_back(std::vector<uint8_t>(app.scr.video().memory.begin(), app.scr.video().memory.end()));
  };
  // F2 before an input file, Enter, Esc, plain m, digits, letters, Space,
  // Backspace, grey and keypad cursor keys, keypad Enter, F6-F9, F11, F12,
  // Alt+Z, Tab.
  const uint16_t keys[] = {KEY_F2,  KEY_ENTER, KEY_ESC, 0x326D, 0x0231, 0x1E61, KEY_SPACE, KEY_BACKSPACE,
                           KEY_UP,  KEY_DOWN,  0x4800,  0x5000, 0xE00D, 0x4000,    0x4100,
                           0x4200,  0x4300,    0x8500,  0x8600, 0x2C00, 0x0F09, KEY_F2};
  for (uint16_t k : keys) app.p.Press(k);
  app.p.Press(KEY_F10);
  EXPECT_EQ(app.Run(), 0);
  // One snapshot for each key read, with F10 as the extra one. Snapshot i therefore shows the
  // state after key i - 1, and a key that ended the loop early would make the count too small.
  ASSERT_EQ(seen.size(), std::size(keys) + 1);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]) << "after key " << i - 1;
  // This becomes 1 once an input file is accepted.
  EXPECT_EQ(app.t.st.TESTDUMMY, 0);
  EXPECT_EQ(app.scr.GetActivePage(), 0);
}

TEST(Quit, ConsoleLine) {
  struct Case {
    const char* outputfile;
    const char* console;
  };
  const Case cases[] = {
      {"", ""},
      {"SPRITE.ASM", "output: SPRITE.ASM\n"},
      {"src/data/SPRITE.ASM", "output: SPRITE.ASM\n"},
      {"sprite", "output: sprite"},  // no extension: no line end either
      {"a/verylongname.text", "output: verylong.tex\n"},
      {"\x84rger.asm", "output: \xC3\xA4rger.asm\n"},  // typed in code page 437
  };
  for (const Case& c : cases) {
    App app;
    // Writes the name straight into the state, so each case needs only the F10 key.
    std::snprintf(app.t.st.Outputfile, sizeof app.t.st.Outputfile, "%s", c.outputfile);
    app.p.Press(KEY_F10);
    EXPECT_EQ(app.Run(), 0) << c.outputfile;
    EXPECT_EQ(app.p.console, c.console) << c.outputfile;
    EXPECT_FALSE(app.p.in_text_screen) << "the display is given back first";
  }
}

TEST(MainKeyLoop, FileKeysOpenTheirWindowsAndTheLoopGoesOn) {
  App app;
  std::vector<std::string> titles;
  // Page 1 in front means that a window is open, and its title then tells which one. Five keys
  // give five entries, with "main" after each Esc.
  app.p.before_key = [&](uint16_t) {
    titles.push_back(app.scr.GetActivePage() == 1 ? app.ShownText(7, 6, 16) : "main");
  };
  app.p.Press({KEY_F3, KEY_ESC, KEY_F4, KEY_ESC, KEY_F10});
  EXPECT_EQ(app.Run(), 0);
  const std::vector<std::string> want = {"main", "  >>> inputfile ", "main", "  >>> outputfile", "main"};
  EXPECT_EQ(titles, want);
}


// Each Alt key hands the focus to its box, and after the box's Enter the main
// key loop dispatches the next key at once.
TEST(MainKeyLoop, AltKeysReachTheirPanels) {
  struct Case {
    uint16_t key;
    int col, row;  // a cell that turns white while the box has the focus
  };
  const Case cases[] = {
      {KEY_ALT_M, 37, 6}, {KEY_ALT_T, 67, 6}, {KEY_ALT_R, 67, 13}, {KEY_ALT_O, 37, 13},
  };
  App app;
  std::vector<uint8_t> attrs;
  std::vector<bool> cursor;
  size_t n = 0;
  app.p.before_key = [&](uint16_t) {
    // Counts from 1: key 1 is Alt+M and key 2 its Enter, so on an even n the box of case n / 2 - 1
    // has the focus. The upper bound keeps key 10, the Enter of the label field, from reading past
    // the four cases.
    ++n;
    // Key n is about to be read; after an Alt key (odd n > 1) the box has it.
    if (n % 2 == 0 && n / 2 <= std::size(cases)) {
      const Case& c = cases[n / 2 - 1];
      attrs.push_back(app.ShownAttr(c.col, c.row));
    }
    cursor.push_back(app.p.shown_cursor_visible);
  };
  for (const Case& c : cases) app.p.Press({c.key, KEY_ENTER});
  app.p.Press({KEY_ALT_L, KEY_ENTER, 0x326D /* plain m */, KEY_F10});
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(attrs, std::vector<uint8_t>(std::size(cases), 0x7F));
  // Eight keys for the four boxes and four more: Alt+L, Enter, plain m and F10. Index 9 is thus
  // the Enter read inside the label field.
  ASSERT_EQ(cursor.size(), 2 * std::size(cases) + 4);
  EXPECT_TRUE(cursor[2 * std::size(cases) + 1]) << "the label field shows the cursor";
  EXPECT_FALSE(cursor.back());
  EXPECT_EQ(app.ShownAttr(37, 6), 0x70) << "no box keeps the highlight";
}

// F2 through the real windows and run, in a scratch directory.
class ConvertFromKeys : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(ConvertFromKeys, F2WritesTheListingAndItsSize) {
  App app;
  // The length is given because the first byte is zero, which would otherwise end the string at
  // once.
  const std::string in = dir.Make("logo.bin", std::string("\x00\x01\x02", 3));
  const std::string out = dir.Make("LOGO.ASM", "old");
  app.Choose(KEY_F3, in);
  app.Choose(KEY_F4, out);
  app.p.Press({KEY_F2, KEY_F10});
  EXPECT_EQ(app.Run(), 0);
  const std::string listing = ReadFile(out);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(listing.rfind(";====", 0), 0u);
  EXPECT_NE(listing.find("   DB 000h,001h,002h\r\n"), std::string::npos);
  char size[32];
  std::snprintf(size, sizeof size, "%zu byte", listing.size());
  // The size is followed by blanks up to the field's 19 cells, which shows that nothing older is
  // left behind it.
  EXPECT_EQ(app.ShownText(15, 10, 19), size + std::string(19 - std::strlen(size), ' '));
  EXPECT_EQ(app.ShownText(69, 22, 10), "  ready...");
  EXPECT_EQ(app.p.console, "output: LOGO.ASM\n");
}

// A run that cannot open its files shows the error box over the main screen
// and leaves the main screen as it was, apart from the size field.
TEST_F(ConvertFromKeys, FailingRunsShowTheirBox) {
  struct Case {
    const char* what;
    const char* output;  // nullptr: none chosen; "": out.asm in the scratch directory
    bool delete_input;
    const char* message;
  };
  // /dev/full is a Linux device that can be opened but refuses every write for lack of space, so
  // this case gets past both opens and fails while writing.
  const Case cases[] = {
      {"no output chosen", nullptr, false, "ERROR: can't create file."},
      {"input deleted after it was accepted", "", true, "ERROR: can't open file."},
      {"disk full", "/dev/full", false, "ERROR: can't write file."},
  };
  for (const Case& c : cases) {
    App app;
    const std::string in = dir.Make("in.bin", "abc");
    const std::string out = c.output != nullptr && *c.output ? c.output : dir / "out.asm";
    // Removed first, so the empty file checked at the end must come from this run.
    if (c.output != nullptr && !*c.output) std::filesystem::remove(out);
    app.Choose(KEY_F3, in);
    if (c.output != nullptr) app.Choose(KEY_F4, out);
    // Keys are numbered from 0 here, so the count of those queued so far is also the number that
    // F2 will have.
    const size_t f2_at = app.p.script.size();  // keys read before F2
    app.p.Press({KEY_F2, KEY_ENTER, KEY_F10});
    std::vector<uint8_t> main_before;
    std::string box_message;
    int box_page = -1;
    size_t keys = 0;
    app.p.before_key = [&](uint16_t) {
      if (keys == f2_at) {
        main_before.assign(app.scr.video().Page(0), app.scr.video().Page(0) + kPageBytes);
        // F3 has accepted the file by now and F2 has not yet been handled. Deleting it any earlier
        // would make the input window fail instead of the run.
        if (c.delete_input) std::filesystem::remove(in);
      }
      // The key after F2 is the Enter that closes the box, so at this moment the box is on the
      // screen.
      if (keys == f2_at + 1) {
        box_page = app.scr.GetActivePage();
        box_message = app.ShownText(27, 13, static_cast<int>(std::strlen(c.message)));
      }
      // Raised last, so that above it is the number of the key about to be read.
      ++keys;
    };
    EXPECT_EQ(app.Run(), 0) << c.what;
    EXPECT_EQ(box_page, 1) << c.what;
    EXPECT_EQ(box_message, c.message) << c.what;
    EXPECT_EQ(app.ShownText(69, 22, 10), "  ready...") << c.what;
    const uint8_t* now = app.scr.video().Page(0);
    for (int cell = 0; cell < kPageCells; ++cell) {
      // Row 10, columns 15 to 33: the 19 cells of the output size, which a failed run may change.
      const bool size_field = cell / 80 == 10 && cell % 80 >= 15 && cell % 80 <= 33;
      if (!size_field) {
        ASSERT_EQ(now[cell * 2], main_before[cell * 2]) << c.what << " cell " << cell;
      }
    }
    if (c.output != nullptr && !*c.output) {
      // The output is created before the missing input is noticed, so an empty file stays behind.
      EXPECT_EQ(std::filesystem::file_size(out), 0u) << c.what;
    }
    if (!c.delete_input) {
      EXPECT_EQ(ReadFile(in), "abc") << c.what;
    }
  }
}

}  // namespace
}  // namespace terevox
