// The third part of the extra-options window (Alt+X, then PgDn twice): the
// see-through colour, masks, compiled sprites and compression; what F2 then
// lists is what the command line lists with the same options, and the note
// line tells what the run packed.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/app.h"
#include "support/listing.h"
#include "support/picture_files.h"

namespace terevox {
namespace {

using namespace testing_support;
using codegen::SpriteTarget;
using compress::Format;

// Checks the sprite and packing options in three ways: the values that keys leave in t.st.options,
// the text the window shows for given values, and the listing of a whole run against the command
// line's. Two PgDn after Alt+X lead to this part, and keys queued in p take effect when App::Run
// plays them. The listing test also reads the note line from the app that ListBothWays hands back,
// and takes the sizes it expects there from the listing itself.
const uint16_t kPgDn = pc::KeyWord(pc::kPgDn);
const uint16_t kAltLeft = pc::KeyWord(pc::kLeft, pc::kAlt), kAltRight = pc::KeyWord(pc::kRight, pc::kAlt);

class SpritesWindow : public AppTest {
 public:
  void SetUp() override { Start(); }
};

TEST_F(SpritesWindow, LinesSetTheSpriteAndPackingOptions) {
  const struct {
    const char* name;
    // Played from the transparent line, the first of five. Up wraps to the decompressor and Up
    // again reaches compress, where Left from none wraps to lz4, the last format. Keys must not be
    // empty, as the loop looks at the last one.
    std::vector<uint16_t> keys;
    // The line goes round 257 values, -1 for off and then 0 to 255. Two Alt+Right give -1 + 32 =
    // 31; from colour 0, Alt+Left gives -16, which wraps to -16 + 257 = 241.
    int16_t transparent;
    int8_t mask;
    SpriteTarget code;
    Format packed;
    // This stays 0 while nothing is packed, and turning the packing off sets it back to 0 even if
    // it was on.
    int8_t unpacker;
  } cases[] = {
      {"off to colour 0", {KEY_RIGHT}, 0, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"off back to 255", {KEY_LEFT}, 255, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"Alt steps by 16", {kAltRight, kAltRight}, 31, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"Alt wraps through off", {KEY_RIGHT, kAltLeft}, 241, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"255 wraps to off", {KEY_LEFT, KEY_RIGHT}, -1, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"a mask", {KEY_RIGHT, KEY_DOWN, KEY_SPACE}, 0, 1, SpriteTarget::kNone, Format::kNone, 0},
      {"mode X", {KEY_DOWN, KEY_DOWN, KEY_LEFT}, -1, 0, SpriteTarget::kModeX, Format::kNone, 0},
      {"lz4 with its decompressor",
       {KEY_UP, KEY_UP, KEY_LEFT, KEY_DOWN, KEY_SPACE},
       -1,
       0,
       SpriteTarget::kNone,
       Format::kLz4,
       1},
      {"no decompressor without packing", {KEY_UP, KEY_SPACE, KEY_RIGHT}, -1, 0, SpriteTarget::kNone, Format::kNone, 0},
      {"packing off drops the decompressor",
       {KEY_UP, KEY_UP, KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_UP, KEY_LEFT},
       -1,
       0,
       SpriteTarget::kNone,
       Format::kNone,
       0},
      {"Esc leaves them", {KEY_RIGHT, KEY_DOWN, KEY_SPACE, KEY_ESC}, -1, 0, SpriteTarget::kNone, Format::kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Off has to be -1 because 0 is a colour of its own. All five options are put back, since a
    // run leaves them as the case before set them.
    t.st.options.Transparent = -1;
    t.st.options.Mask = t.st.options.Decompressor = 0;
    t.st.options.SpriteCode = SpriteTarget::kNone;
    t.st.options.Compress = Format::kNone;
    p.Press({KEY_ALT_X, kPgDn, kPgDn});
    for (uint16_t k : c.keys) p.Press(k);
    // Esc has already closed the window, so an Enter after it would go to the main screen.
    if (c.keys.back() != KEY_ESC) p.Press(KEY_ENTER);
    App::Run();
    EXPECT_EQ(t.st.options.Transparent, c.transparent);
    EXPECT_EQ(t.st.options.Mask, c.mask);
    EXPECT_EQ(t.st.options.SpriteCode, c.code);
    EXPECT_EQ(t.st.options.Compress, c.packed);
    EXPECT_EQ(t.st.options.Decompressor, c.unpacker);
    EXPECT_EQ(scr.GetActivePage(), 0);
  }
}

TEST_F(SpritesWindow, TheThirdPartShowsTheOptionsAsTheyAre) {
  // Set directly and not by keys, so a failure here lies in how the values are shown, not in how
  // keys change them.
  t.st.options.Transparent = 5;
  t.st.options.Mask = 1;
  t.st.options.SpriteCode = SpriteTarget::kModeX;
  t.st.options.Compress = Format::kPackBits;
  t.st.options.Decompressor = 1;
  p.Press({KEY_ALT_X, kPgDn, kPgDn});
  App::Run();
  EXPECT_EQ(ShownText(13, 6, 54), "  >>> extra options" + std::string(26, ' ') + "part 3/4 ");
  const struct {
    const char* label;
    const char* value;
  } lines[] = {
      {"transparent ..........:", " colour 5 "}, {"mask .................:", " after each block "},
      {"sprite code ..........:", " mode X "},   {"compress .............:", " packbits "},
      {"decompressor .........:", " on "},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(1, 14, 9 + i, 23), lines[i].label);
    // Each value is read at its own length, its closing space included; what comes after it in the
    // row is not checked.
    EXPECT_EQ(Text(1, 38, 9 + i, static_cast<int>(std::string(lines[i].value).size())), lines[i].value);
  }
  EXPECT_EQ(Text(1, 14, 14, 23), std::string(23, ' '));  // five lines, the sixth row empty
  p.Press(KEY_ESC);
  App::Run();
}

TEST_F(SpritesWindow, HelpNamesTheThirdPartsLines) {
  p.Press({KEY_F1, kPgDn, kPgDn});
  App::Run();
  std::string all;
  for (int row = 6; row < 21; ++row) all += ShownText(14, row, 52) + "\n";
  // Row 4 is above the rows gathered in all, so it is added to the search for the page mark.
  for (const char* word : {"transparent", "mask", "sprite code", "compress", "page 3/4"})
    EXPECT_NE((all + ShownText(13, 4, 54)).find(word), std::string::npos) << word << "\n" << all;
  p.Press(KEY_ESC);
  App::Run();
}

TEST(SpritesListing, TheScreenListsWhatTheCommandLineLists) {
  ScratchDir dir;
  const std::string in = dir / "sprites.bmp";
  WriteFile(in, BmpFile(Pattern(32, 8, 5)));
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<std::string> args;
    // Tells whether the note line should give packed sizes after the run or still show the key
    // help.
    bool packed;
  } cases[] = {
      {"a mask of colour 2",
       {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_SPACE},
       {"--transparent=2", "--mask"},
       false},
      {"mode 13h code", {KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_RIGHT}, {"--transparent=0", "--sprite-code=13h"}, false},
      {"lz4 with its decompressor",
       {KEY_UP, KEY_UP, KEY_LEFT, KEY_DOWN, KEY_SPACE},
       {"--compress=lz4", "--decompressor"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ListBothWays gets keys for the open window, so the two PgDn that lead to the third part go
    // in front of each case's own.
    std::vector<uint16_t> keys = {kPgDn, kPgDn};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    // The keys run out with the run's note still shown.
    const BothListings both = ListBothWays(dir, in, {keys, c.args});
    ASSERT_EQ(both.line.status, 0) << both.line.err;
    EXPECT_EQ(both.screen, both.line_listing);
    std::string note = "[F2]-Start";  // the key help, as before the run
    std::smatch sizes;
    if (c.packed) {
      // The listing supplies both sizes, so the test holds no byte counts that would change with
      // the packer. ASSERT stops here if there is no match, before the empty groups are used. The
      // matches point into both.screen, which has to outlive them.
      ASSERT_TRUE(std::regex_search(both.screen, sizes, std::regex("(\\d+) of (\\d+) bytes")));
      // The format's name is fixed as lz4, the one packed case; a case with another format needs
      // its own name here.
      note = "lz4: " + sizes[1].str() + " of " + sizes[2].str() + " bytes, packed";
    }
    EXPECT_EQ(both.app->Text(0, 1, 22, static_cast<int>(note.size())), note);
  }
}

}  // namespace
}  // namespace terevox
