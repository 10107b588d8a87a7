// The settings saved as a recipe (Alt+S) and the program started with a
// recipe's settings: read back by the command line, the recipe lists what
// the screen lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "support/app.h"
#include "support/listing.h"
#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Plays queued keys through the full-screen program in-process, lets it write a listing and save
// its settings, then hands the saved recipe to the real binary and compares the two listings byte
// for byte. Settings go in through StartOptions, which has to be set before Run; Choose and Press
// only line up keys, so their order is the order of the session. The last two tests look at the
// screen instead: the error box for a recipe that can't be written, and the start settings shown
// on page 0.
class RecipeScreen : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Members are initialised in the order they are declared, so this has to stay below dir.
  std::string in = dir / "pic.raw";
  void SetUp() override {
    // Pins the date remark of the listing written in this process, so that the comparison doesn't
    // depend on the clock. The 1 replaces a value already in the environment.
    setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
    WriteFile(in, Counting(600));
  }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
};

TEST_F(RecipeScreen, ASavedRecipeListsWhatTheScreenLists) {
  struct Case {
    const char* what;
    std::function<void(ListingOptions&)> set;
  };
  const Case cases[] = {
      {"the defaults", [](ListingOptions&) {}},
      {"block mode, words, its block options",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.ConvertingType = TYPE_WORD;
         // The whole record is replaced here: a field left out of the braces would not keep what
         // SetDefaultOptions gave it.
         o.OptionsSettings = {.BlockSize_X = 6, .BlockSize_Y = 3, .BlockSpace = 2, .BlockNumber_X = 4,
                              .BlockNumber_Y = 2, .MaxSize = 40};
         o.TileLabels = 1;
         o.TileTableDD = 1;
       }},
      {"remarks off, a label with a blank, nasm",
       [](ListingOptions& o) {
         o.R_Date = 0;
         o.R_FileName = 0;
         o.ConvertingType = TYPE_DWORD;
         o.ListingSyntax = Syntax::kNasm;
         o.ASM_LabelName = "tiles";
       }},
      {"classic with a code page 437 label, no block or label remarks",
       [](ListingOptions& o) {
         // The option holds code page 437 bytes, while a label typed as an argument is UTF-8 (C3
         // A4 for this letter). The listings differ if saving and reading back disagree about it.
         o.ASM_LabelName = "\x84pfel";  // ä
         o.R_BlkInfo = 0;
         o.R_LabelName = 0;
       }},
      {"C, CR LF", [](ListingOptions& o) {
         o.ListingSyntax = Syntax::kC;
         o.CrLf = 1;
       }},
      // Indices of any byte: eight bitplanes hold them.
      {"block mode in planar 8-bit, lsb first, nasm",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.OptionsSettings = {.BlockSize_X = 5, .BlockSize_Y = 3, .BlockSpace = 1, .BlockNumber_X = 3,
                              .BlockNumber_Y = 2, .MaxSize = 40};
         o.PixelLayout = {pixels::LayoutKind::kPlanar, 8, pixels::BitOrder::kLsb};
         o.ListingSyntax = Syntax::kNasm;
       }},
      {"block mode in the mode-x preset",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.PixelLayout = {pixels::LayoutKind::kModeX, 8};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / "screen.asm", again = dir / "again.asm", recipe = dir / "settings.tvx";
    // The cases share their paths. Without this, a save that wrote nothing would leave the recipe
    // of the case before to be read.
    std::filesystem::remove(recipe);
    App app;
    ListingOptions start;
    start.SetDefaultOptions();
    c.set(start);
    app.t.StartOptions = start;
    // F3 names the input, F4 the output, F2 writes the listing, Alt+S saves the recipe and F10
    // ends the session, so F2 needs both names before it and F10 comes last.
    app.Choose(KEY_F3, in);
    app.Choose(KEY_F4, out);
    app.p.Press(KEY_F2);
    app.Choose(KEY_ALT_S, recipe);
    app.p.Press(KEY_F10);
    ASSERT_EQ(app.Run(), 0);
    // No option stands beside the recipe, so a setting that the recipe loses falls back to its
    // default and shows up as a difference.
    const Outcome r = RunTerevox({"@" + recipe, in, again}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err << ReadFile(recipe);
    EXPECT_EQ(ReadFile(again), ReadFile(out)) << ReadFile(recipe);
  }
}

// The remap is one of the settings: a true-colour picture remapped to the
// nearest colours lists the same from the recipe.
TEST_F(RecipeScreen, ARecipeKeepsTheRemap) {
  const std::string picture = dir.Make("photo.bmp", BmpTrueColourFile(16, 8));
  // The remap refers to the palette by its path, so the file has to be there for the second run as
  // well.
  const std::string palette = dir.Make("game.gpl", "GIMP Palette\n0 0 0 black\n255 255 255 white\n200 40 40 red\n");
  const std::string out = dir / "screen.asm", again = dir / "again.asm", recipe = dir / "settings.tvx";
  App app;
  ListingOptions start;
  start.SetDefaultOptions();
  start.ConvertingMode = MODE_BLOCK;
  start.Remap = {palette, pixels::RawPalette::kGuess, true};
  app.t.StartOptions = start;
  app.Choose(KEY_F3, picture);
  app.Choose(KEY_F4, out);
  app.p.Press(KEY_F2);
  app.Choose(KEY_ALT_S, recipe);
  app.p.Press(KEY_F10);
  ASSERT_EQ(app.Run(), 0);
  // Without this check the test would also pass if neither run remapped anything.
  EXPECT_NE(ReadFile(out).find("remapped"), std::string::npos);
  const Outcome r = RunTerevox({"@" + recipe, picture, again}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err << ReadFile(recipe);
  EXPECT_EQ(ReadFile(again), ReadFile(out)) << ReadFile(recipe);
}

TEST_F(RecipeScreen, ARecipeThatCannotBeWrittenIsAnErrorBox) {
  App app;
  std::vector<std::string> boxes;
  // Called before a key is taken, so it sees the box while it is still open. The expected message
  // is exactly 25 characters long, the width read here.
  app.p.before_key = [&](uint16_t) {
    if (app.scr.GetActivePage() != 0 && app.ShownText(27, 13, 6) == "ERROR:") boxes.push_back(app.ShownText(27, 13, 25));
  };
  const std::string recipe = dir / "no/dir/settings.tvx";
  app.Choose(KEY_ALT_S, recipe);
  app.p.Press({KEY_ENTER, KEY_ESC, KEY_F10});  // the box, then the window
  ASSERT_EQ(app.Run(), 0);
  // Has to stop the test, because boxes[0] is read next.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "ERROR: can't create file.");
  EXPECT_FALSE(std::filesystem::exists(recipe));
}

// The marks and the label of the settings the program starts with.
TEST_F(RecipeScreen, StartsWithTheRecipesChoicesShown) {
  App app;
  ListingOptions start;
  start.SetDefaultOptions();
  start.ConvertingMode = MODE_BLOCK;
  start.ConvertingType = TYPE_DWORD;
  start.OptionsSettings.BlockSize_X = 8;
  start.R_Date = 0;
  start.ASM_LabelName = "sprites";
  app.t.StartOptions = start;
  app.p.Press(KEY_F10);
  ASSERT_EQ(app.Run(), 0);
  // Column 38 marks the mode, whole file on row 6 and block on row 7; column 68 marks the type on
  // rows 6 to 8, dword on the last.
  const std::pair<int, int> marked[] = {{38, 7}, {68, 8}};
  const std::pair<int, int> unmarked[] = {{38, 6}, {68, 6}, {68, 7}};
  for (auto [col, row] : marked) EXPECT_EQ(app.Text(0, col, row, 1), "\xFE") << col << "," << row;
  for (auto [col, row] : unmarked) EXPECT_EQ(app.Text(0, col, row, 1), " ") << col << "," << row;
  EXPECT_EQ(app.Text(0, 13, 15, 7), "sprites");
  EXPECT_EQ(app.t.st.options.OptionsSettings.BlockSize_X, 8);
  EXPECT_EQ(app.t.st.options.R_Date, 0);
  // Without them, start-up is as it always was.
  App plain;
  // A second program in the same process, given no start options, must not see those of the first:
  // the mark is back on whole file.
  plain.p.Press(KEY_F10);
  ASSERT_EQ(plain.Run(), 0);
  EXPECT_EQ(plain.Text(0, 38, 6, 1), "\xFE");
  EXPECT_EQ(plain.Text(0, 38, 7, 1), " ");
}

}  // namespace
}  // namespace terevox
