// Pictures in the screen program: F3 shows a picture's size and format and
// takes its width as MaxSize, takes one without indices as its bytes; F2
// lists its indices (and palette); the extra-options window (Alt+X) and the
// help window (F1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/listing.h"
#include "support/app.h"
#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Feeds queued keys to the headless screen program and checks the page cells, the option record
// and the files it leaves behind. A run ends when the keys are used up, so its pages and state
// stay readable, and a later step in the same test goes on from them. Pick comes before a
// conversion, since taking a picture also sets the width that the conversion then uses. The
// expected listing comes from calling the engine directly with the same indices, palette and
// options.
class PictureScreen : public AppTest {
 public:
  ScratchDir dir;
  void SetUp() override {
    // Noon UTC on 5 March 2024, the day that the expected listing is given as {3, 5, 2024}.
    setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
    Start();
  }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
  // F3 with the name and Enter, run until the keys are used up.
  void Pick(const std::string& path) {
    Choose(KEY_F3, path);
    App::Run();
  }
  // The arguments are page, column, row and length: 19 cells from column 15 of row 6.
  std::string InputSize() const { return Text(0, 15, 6, 19); }
  std::string MaxSizeField() const { return Text(0, 54, 18, 5); }
};

TEST_F(PictureScreen, InputWindowShowsSizeAndFormatAndSetsMaxSize) {
  const struct {
    std::string name, bytes, size_text;
    int max_size;
  } cases[] = {
      {"a.pcx", PcxFile(Pattern(40, 25, 256)), "40x25 PCX", 40},
      {"b.gif", GifFile(Pattern(7, 3, 4)), "7x3 GIF", 7},
      {"c.lbm", IffFile(Pattern(9, 2, 16), {.ilbm = true, .planes = 4}), "9x2 ILBM", 9},
      {"d.bin", "0123456789", "10 byte", 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one program, so the width taken from the case before must not carry over.
    // The raw file has no width and has to leave this 320 standing.
    t.st.options.OptionsSettings.MaxSize = 320;
    Pick(dir.Make(c.name, c.bytes));
    EXPECT_EQ(t.st.TESTDUMMY, 1);
    EXPECT_EQ(InputSize(), Padded(c.size_text, 19));
    EXPECT_EQ(t.st.options.OptionsSettings.MaxSize, c.max_size);
    char field[6];
    std::snprintf(field, sizeof field, "%05d", c.max_size);
    // The reset above writes the option, not the digits on the page, so the field is compared only
    // where the picture brought its own width, such as 00040 for a.pcx.
    if (c.max_size != 320) {
      EXPECT_EQ(MaxSizeField(), field);
    }
  }
}

// A picture without indices to list (true colour, or damaged) is any file:
// F3 takes it as its bytes and the status bar says why; whole-file mode
// lists its bytes as the command line does; the settings that need its
// indices are refused at F2 with the reason, and the output stays.
TEST_F(PictureScreen, PictureWithoutIndicesIsTakenAsItsBytes) {
  const struct {
    std::string name, bytes, reason;
  } cases[] = {
      {"true.bmp", BmpTrueColourFile(20, 15), "BMP with 24 bits per pixel is not indexed"},
      {"many.png", PngTrueColourFile(20, 15), "PNG has 300 colours, more than the 256 a palette holds"},
      {"true.pcx", PcxFile(Pattern(20, 15, 256), {.planes = 3}), "PCX with 3 planes of 8 bits is true colour, not indexed"},
      {"true.ilbm", IffFile(Pattern(20, 15, 256), {.ilbm = true, .planes = 24}), "true-colour ILBM (24 planes) is not indexed"},
      {"cut.pcx", PcxFile(Pattern(8, 200, 16), {.depth = 1, .planes = 4, .rle = false}).substr(0, 200),
       "PCX data ends in row 19 of 200"},
  };
  const std::string out = dir / "out.asm";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir.Make(c.name, c.bytes);
    t.st.options = {};
    t.st.options.SetDefaultOptions();
    Set(t.st.Outputfile, out);
    Pick(in);
    EXPECT_EQ(t.st.TESTDUMMY, 1);
    EXPECT_EQ(InputSize(), Padded(std::to_string(c.bytes.size()) + " byte", 19));
    EXPECT_EQ(Text(0, 1, 22, 63), Padded("bytes: " + c.reason, 63));
    EXPECT_EQ(t.st.options.OptionsSettings.MaxSize, 320);

    // Whole-file mode: the bytes, as the command line lists them.
    t.StartConverting();
    const Outcome cli = RunTerevox({in, "-"}, dir.path());
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(ReadFile(out), cli.out);

    // Settings that need the indices: refused with the reason, as the
    // command line refuses them.
    for (const auto& [mode, pixels, palette, flag] :
         {std::tuple{MODE_BLOCK, 0, PALETTE_NONE, "--mode=block"}, std::tuple{MODE_WHOLEFILE, 1, PALETTE_NONE, "--pixels"},
          std::tuple{MODE_WHOLEFILE, 0, PALETTE_VGA, "--palette=vga"}}) {
      SCOPED_TRACE(flag);
      t.st.options.ConvertingMode = mode;
      t.st.options.ListPixels = static_cast<int8_t>(pixels);
      t.st.options.PaletteOut = palette;
      WriteFile(out, "kept");
      p.Press(KEY_ENTER);  // closes the error box
      t.StartConverting();
      EXPECT_EQ(Text(1, 27, 13, 19), "ERROR: bad picture.");
      EXPECT_EQ(Text(0, 1, 22, 63), Padded(c.reason, 63));
      EXPECT_EQ(ReadFile(out), "kept");
      EXPECT_EQ(RunTerevox({flag, in, "-"}, dir.path()).status, 1);
    }
  }
}

// MaxSize follows one rule in both front ends: a picture's lines are its
// width. The panel shows it and keeps it (a bell for each step) while a
// picture is the input; the command line refuses another --maxsize; the
// same settings make the same listing from both.
TEST_F(PictureScreen, MaxSizeIsThePictureWidthInBothFrontEnds) {
  const std::string out = dir / "out.asm";
  const std::string pcx = dir.Make("sheet.pcx", PcxFile(Pattern(40, 25, 256)));
  const std::string raw = dir.Make("sheet.raw", std::string(1000, 'x'));
  const std::vector<uint16_t> steps = {KEY_PAD_PLUS, KEY_ALT_PAD_PLUS, KEY_PAD_MINUS, KEY_ENTER};
  const struct {
    std::string input;
    int max_size;  // after F3 and the steps
    int beeps;
  } cases[] = {{pcx, 40, 3}, {raw, 320 + 10, 0}};  // each run starts from the defaults
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Set(t.st.Outputfile, out);
    p.beeps = 0;
    Choose(KEY_F3, c.input);
    t.st.ConvertingSetting = SETTING_MAXSIZE;
    p.Press(KEY_ALT_O);
    for (uint16_t k : steps) p.Press(k);
    App::Run();
    EXPECT_EQ(t.st.options.OptionsSettings.MaxSize, c.max_size);
    EXPECT_EQ(p.beeps, c.beeps);
    EXPECT_EQ(MaxSizeField(), Padded(std::string(5 - std::to_string(c.max_size).size(), '0') + std::to_string(c.max_size), 5));
  }

  // Block mode over the picture from both ends.
  Pick(pcx);
  t.st.options.ConvertingMode = MODE_BLOCK;
  t.st.options.OptionsSettings = {8, 5, 1, 4, 4, t.st.options.OptionsSettings.MaxSize};
  t.StartConverting();
  const std::vector<std::string> grid = {"--mode=block", "--blocksize-x=8", "--blocksize-y=5", "--blockspace=1",
                                         "--blocknumber-x=4", "--blocknumber-y=4"};
  auto cli = [&](std::vector<std::string> more) {
    std::vector<std::string> args = grid;
    args.insert(args.end(), more.begin(), more.end());
    return RunTerevox(args, dir.path());
  };
  const Outcome without = cli({pcx, "-"});
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(ReadFile(out), without.out);
  // The width given is taken; another is refused, saying what to do.
  const Outcome same = cli({"--maxsize=40", pcx, "-"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, without.out);
  const Outcome other = cli({"--maxsize=320", pcx, "-"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.out, "");
  EXPECT_NE(other.err.find("--maxsize 320 does not fit '" + pcx + "': a picture's lines are its width, 40 pixels"),
            std::string::npos)
      << other.err;
  // Its bytes (--raw) take any MaxSize.
  EXPECT_EQ(cli({"--raw", "--maxsize=320", pcx, "-"}).status, 0);
}

TEST_F(PictureScreen, RunListsTheIndicesAndThePalette) {
  const Sprite s = Pattern(6, 4, 4);
  const std::string gif = dir.Make("s.gif", GifFile(s));
  const std::string out = dir / "out.asm";
  Set(t.st.Outputfile, out);
  Pick(gif);
  t.st.options.ConvertingMode = MODE_BLOCK;
  // Set after Pick, so the last member reads back the width 6 that F3 stored.
  t.st.options.OptionsSettings = {2, 2, 1, 2, 2, t.st.options.OptionsSettings.MaxSize};
  t.st.options.PaletteOut = PALETTE_VGA;
  t.StartConverting();
  // As the engine lists those indices with that palette.
  std::string palette;
  // Three bytes a colour in the order red, green, blue: 12 bytes for the four colours.
  for (const Colour& c : s.palette) palette += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  const std::string pixels(s.pixels.begin(), s.pixels.end());
  const ListingPicture picture{pixels, palette};
  std::string expected;
  const std::string file = ReadFile(gif);
  MemoryInput input(file);
  StringOutput output(expected);
  ListingOptions options = t.st.options;
  options.OptionsSettings.MaxSize = 6;
  ASSERT_TRUE(WriteListing(options, input, static_cast<int64_t>(file.size()), output, t.st.Inputfile, {3, 5, 2024},
                           nullptr, &picture)
                  .ok());
  EXPECT_EQ(ReadFile(out), expected);
  // Equal listings alone would also pass if both lacked the palette.
  EXPECT_NE(expected.find("palette.........: 4 colours, 6-bit VGA DAC"), std::string::npos);

  // Changed since F3 into a broken picture: the error box, no run.
  WriteFile(gif, GifFile(s).substr(0, 40));
  // Known contents show whether the refused run so much as emptied the output.
  WriteFile(out, "kept");
  p.Press(KEY_ENTER);  // closes the error box
  t.StartConverting();
  EXPECT_EQ(Text(1, 27, 13, 19), "ERROR: bad picture.");
  EXPECT_EQ(ReadFile(out), "kept");
}

TEST_F(PictureScreen, ExtraOptionsWindowChangesOnlyOnEnter) {
  const struct {
    const char* name;
    // Right three times goes from none to VGA to RGB and round to none, and Left then steps back
    // to RGB. Five Ups end on the same line as one Down.
    std::vector<uint16_t> keys;
    int8_t palette;
    int8_t pixels;
  } cases[] = {
      {"Esc leaves unchanged", {KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ESC}, PALETTE_NONE, 0},
      {"Space steps the palette", {KEY_SPACE, KEY_ENTER}, PALETTE_VGA, 0},
      {"Right twice, then Left", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_ENTER}, PALETTE_RGB, 0},
      {"Left wraps to the last", {KEY_LEFT, KEY_ENTER}, PALETTE_RGB, 0},
      {"Down to pixels", {KEY_DOWN, KEY_SPACE, KEY_ENTER}, PALETTE_NONE, 1},
      {"Up wraps to the last line", {KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_RIGHT, KEY_ENTER}, PALETTE_NONE, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.st.options.PaletteOut = PALETTE_NONE;
    t.st.options.ListPixels = 0;
    p.Press(KEY_ALT_X);
    for (uint16_t k : c.keys) p.Press(k);
    App::Run();
    EXPECT_EQ(t.st.options.PaletteOut, c.palette);
    EXPECT_EQ(t.st.options.ListPixels, c.pixels);
    EXPECT_EQ(scr.GetActivePage(), 0);
  }
  // The window on page 1: its title, the lines, the focused value in white
  // on blue.
  t.st.options.ListPixels = 0;
  // No closing key follows, so the run ends with the window still open for the checks.
  p.Press(KEY_ALT_X);
  p.Press(KEY_DOWN);
  App::Run();
  EXPECT_EQ(scr.GetActivePage(), 1);
  EXPECT_EQ(Text(1, 13, 6, 19), "  >>> extra options");
  EXPECT_EQ(Text(1, 14, 9, 23), "palette after body ...:");
  EXPECT_EQ(Text(1, 38, 9, 6), " none ");
  EXPECT_EQ(Attr(1, 38, 9), 0x07);
  EXPECT_EQ(Text(1, 38, 10, 18), " the file's bytes ");
  EXPECT_EQ(Attr(1, 38, 10), 0x1F);
}

TEST_F(PictureScreen, HelpWindowListsTheKeysAndCloses) {
  p.Press(KEY_F1);
  App::Run();
  EXPECT_EQ(scr.GetActivePage(), 1);
  std::string all;
  // The line ends keep a key name from matching across two rows.
  for (int row = 3; row < 24; ++row) all += Text(1, 0, row, 80) + "\n";
  // The blanks put round each name keep F1 from being found inside F10.
  for (const char* key : {"F1", "F2", "F3 / F4", "F10", "Alt+M", "Alt+T", "Alt+R", "Alt+O", "Alt+L", "Alt+X"})
    EXPECT_NE(all.find(std::string(" ") + key + " "), std::string::npos) << key;
  for (uint16_t close : {KEY_ESC, KEY_ENTER, KEY_F1}) {
    p.Press(KEY_F1);
    p.Press(close);
    App::Run();
    EXPECT_EQ(scr.GetActivePage(), 0) << close;
  }
}

// The keys that do not fit on the first page are on the next ones, turned
// with PgDn and PgUp (grey or keypad); every page fits the first 24 rows,
// and no text reaches the window's frame.
TEST_F(PictureScreen, HelpWindowTurnsItsPages) {
  const uint16_t kPgDn = pc::KeyWord(pc::kPgDn), kPgUp = pc::KeyWord(pc::kPgUp);
  const std::vector<std::vector<const char*>> kOnPage = {
      {"F1", "F10", "Alt+O", "Alt+X", "F5", "K, Enter, Esc"},
      {"Esc", "Backspace", "Left / Right", "Tab, Shift+Tab", "+ / -", "arrows", "PgUp / PgDn", "Home / End", "z",
       "Esc, F5"},
      {"Tab", "Tab, Tab", "Up / Down", "click", "wheel", "Ctrl+wheel"},
      {"Space, arrows", "Del, Backspace", "Alt+arrows"},
  };
  const struct {
    std::vector<uint16_t> keys;
    int page;
  } cases[] = {
      {{KEY_F1}, 1},
      {{KEY_F1, kPgDn}, 2},
      {{KEY_F1, pc::KeyWord(pc::kPadPgDn)}, 2},
      {{KEY_F1, kPgDn, kPgDn}, 3},
      {{KEY_F1, kPgDn, kPgDn, kPgDn}, 4},
      {{KEY_F1, kPgDn, kPgDn, kPgDn, kPgDn}, 4},  // the last page stays
      {{KEY_F1, kPgDn, kPgUp}, 1},
      {{KEY_F1, kPgDn, pc::KeyWord(pc::kPadPgUp)}, 1},
      {{KEY_F1, kPgUp}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    for (uint16_t k : c.keys) p.Press(k);
    App::Run();
    ASSERT_EQ(scr.GetActivePage(), 1);
    EXPECT_EQ(ShownText(13, 4, 54), "  >>> keys" + std::string(35, ' ') + "page " + std::to_string(c.page) + "/4 ");
    // The key column of the table; a blank cell before the right frame.
    std::set<std::string> keys;
    for (int row = 6; row < 21; ++row) {
      std::string key = ShownText(14, row, 15);
      key.erase(key.find_last_not_of(' ') + 1);
      keys.insert(key);
      EXPECT_EQ(ShownText(66, row, 1), " ") << "row " << row;
    }
    for (const char* key : kOnPage[c.page - 1]) EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys.count(c.page == 2 ? "F10" : "Tab, Shift+Tab"), 0u);
    // Nothing of the window below the first 24 rows.
    for (int row = 24; row < 50; ++row) EXPECT_EQ(Text(1, 0, row, 80), Text(0, 0, row, 80)) << row;
  }
  // Closed from the second page: the main screen as it was.
  auto main_page = [&] {
    std::string text;
    for (int row = 0; row < 50; ++row) text += Text(0, 0, row, 80);
    return text;
  };
  App::Run();
  const std::string before = main_page();
  p.Press({KEY_F1, kPgDn, KEY_ESC});
  App::Run();
  EXPECT_EQ(scr.GetActivePage(), 0);
  EXPECT_EQ(main_page(), before);
}

}  // namespace
}  // namespace terevox
