// The fourth part of the extra-options window (Alt+X, PgDn three times):
// the tile map's base, entry size and flip bits, and the remap with its
// palette file window; lines the options refuse are grey; F2 and F5 remap
// as the command line does, and F2 lists and refuses what it does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/app.h"
#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;
using pixels::RawPalette;

const uint16_t kPgDn = pc::KeyWord(pc::kPgDn), kPgUp = pc::KeyWord(pc::kPgUp);
const uint16_t kAltLeft = pc::KeyWord(pc::kLeft, pc::kAlt), kAltRight = pc::KeyWord(pc::kRight, pc::kAlt);
const uint16_t kDel = pc::KeyWord(pc::kDel);
const std::vector<uint16_t> kFourthPart = {kPgDn, kPgDn, kPgDn};
constexpr int kRemapLine = 3;

const std::vector<Colour> kGame = {{0, 0, 0}, {255, 85, 85}, {85, 255, 85}, {85, 85, 255}, {255, 255, 255}};

std::string JascPal(const std::vector<Colour>& colours) {
  std::string text = "JASC-PAL\n0100\n" + std::to_string(colours.size()) + "\n";
  for (const Colour& c : colours)
    text += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
  return text;
}

// A 32 x 8 picture of kGame's first four colours, its palette in `order`
// (the colour at each pixel does not depend on the order).
Sprite Reordered(const std::vector<int>& order) { return InPaletteOrder(Pattern(32, 8, 4), kGame, order); }

// The remap line's value: the name, or its end when it is too long.
std::string Cut(const std::string& name) {
  return " " + (name.size() <= 25 ? name : "..." + name.substr(name.size() - 22));
}

std::vector<uint16_t> Keys(std::vector<uint16_t> keys, const std::string& typed = "", std::vector<uint16_t> after = {}) {
  for (unsigned char c : typed) keys.push_back(App::Typed(c));
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

// The remap line, its file window, the name and Enter.
std::vector<uint16_t> RemapTo(const std::string& palette, std::vector<uint16_t> after = {}) {
  std::vector<uint16_t> keys = kFourthPart;
  keys.insert(keys.end(), kRemapLine, KEY_DOWN);
  keys.push_back(KEY_SPACE);
  keys = Keys(keys, palette, {KEY_ENTER});
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

// The command line's message (its first line, without the program's name)
// as the note line shows it: cut to its room with "...".
std::string AsNote(const std::string& err) {
  std::string line = err.substr(0, err.find('\n'));
  const std::string program = "terevox: ";
  if (line.rfind(program, 0) == 0) line.erase(0, program.size());
  constexpr size_t kRoom = 63;
  return line.size() <= kRoom ? line : line.substr(0, kRoom - 3) + "...";
}

class TilesWindow : public AppTest {
 public:
  void SetUp() override { Start(); }
};

TEST_F(TilesWindow, KeysSetTheTileMapsEntriesAndTheRemap) {
  ListingOptions tiles;  // where the tile rules take every line
  tiles.ConvertingMode = MODE_BLOCK;
  tiles.Unique = 2;
  tiles.TileMap = 1;
  ListingOptions remap;
  remap.Remap.file = "game.pal";
  const struct {
    const char* name;
    const ListingOptions& start;
    std::vector<uint16_t> keys;
    int32_t base;
    int8_t entry, flip_h, flip_v;
    RawPalette format;
    bool nearest;
  } cases[] = {
      {"tile base up", tiles, {KEY_RIGHT, KEY_RIGHT}, 2, 0, -1, -1, RawPalette::kGuess, false},
      {"tile base by 16 with Alt", tiles, {kAltRight, kAltRight, KEY_LEFT}, 31, 0, -1, -1, RawPalette::kGuess, false},
      {"tile base wraps below 0", tiles, {KEY_LEFT}, 65535, 0, -1, -1, RawPalette::kGuess, false},
      {"tile base wraps past 65535", tiles, {KEY_LEFT, kAltRight}, 15, 0, -1, -1, RawPalette::kGuess, false},
      {"map entries: bytes", tiles, {KEY_DOWN, KEY_SPACE}, 0, 1, -1, -1, RawPalette::kGuess, false},
      {"map entries wrap to words", tiles, {KEY_DOWN, KEY_LEFT}, 0, 2, -1, -1, RawPalette::kGuess, false},
      {"flip bits 0,1", tiles, {KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_RIGHT}, 0, 0, 0, 1, RawPalette::kGuess, false},
      {"flip bits wrap to 14,15", tiles, {KEY_DOWN, KEY_DOWN, KEY_LEFT}, 0, 0, 14, 15, RawPalette::kGuess, false},
      // Flip bits need word entries: bytes are passed over, and back.
      {"flip bits pass over bytes", tiles, {KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_UP, KEY_RIGHT}, 0, 2, 14, 15,
       RawPalette::kGuess, false},
      {"nearest colour", remap, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE}, 0, 0, -1, -1, RawPalette::kGuess,
       true},
      {"raw palette rgb, vga", remap, {KEY_UP, KEY_RIGHT, KEY_RIGHT}, 0, 0, -1, -1, RawPalette::kVga, false},
      {"Esc leaves them", tiles, {KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_ESC}, 0, 0, -1, -1, RawPalette::kGuess, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.st.options = c.start;
    t.st.SetDefaultOptions();
    p.Press(KEY_ALT_X);
    for (uint16_t k : kFourthPart) p.Press(k);
    for (uint16_t k : c.keys) p.Press(k);
    if (c.keys.back() != KEY_ESC) p.Press(KEY_ENTER);
    App::Run();
    const ListingOptions& o = t.st.options;
    EXPECT_EQ(o.TileBase, c.base);
    EXPECT_EQ(o.MapEntry, c.entry);
    EXPECT_EQ(o.FlipBitH, c.flip_h);
    EXPECT_EQ(o.FlipBitV, c.flip_v);
    EXPECT_EQ(o.Remap.format, c.format);
    EXPECT_EQ(o.Remap.nearest, c.nearest);
    EXPECT_EQ(scr.GetActivePage(), 0);
  }
}

// A line the command line would refuse as the options are set stays as it
// is, and is grey: label dark grey, value dark grey (or grey in focus).
TEST_F(TilesWindow, RefusedLinesAreGreyAndKeepTheirValue) {
  const struct {
    const char* name;
    int8_t tilemap, unique;
    const char* remap;
    bool grey[6];
  } cases[] = {
      {"nothing set: only the remap line takes keys", 0, 0, "", {true, true, true, false, true, true}},
      {"a tile map: base and entries", 1, 0, "", {false, false, true, false, true, true}},
      {"mirrored tiles too: flip bits", 1, 2, "", {false, false, false, false, true, true}},
      {"a remap: its two lines", 0, 0, "game.pal", {true, true, true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.st.options = {};
    t.st.SetDefaultOptions();
    t.st.options.ConvertingMode = MODE_BLOCK;
    t.st.options.TileMap = c.tilemap;
    t.st.options.Unique = c.unique;
    t.st.options.Remap.file = c.remap;
    p.Press(KEY_ALT_X);
    for (uint16_t k : kFourthPart) p.Press(k);
    p.Press({KEY_RIGHT, kAltRight});
    App::Run();
    EXPECT_EQ(ShownText(13, 6, 54), "  >>> extra options" + std::string(26, ' ') + "part 4/4 ");
    for (int line = 0; line < 6; ++line) {
      SCOPED_TRACE(line);
      const uint8_t label = ShownAttr(14, 9 + line), value = ShownAttr(40, 9 + line);
      const bool focus = line == 0;
      if (c.grey[line]) {
        EXPECT_EQ(label, 0x78);
        EXPECT_EQ(value, focus ? 0x17 : 0x08);
      } else {
        EXPECT_EQ(label, 0x70);
        EXPECT_EQ(value, focus ? 0x1F : 0x07);
      }
    }
    EXPECT_EQ(ShownText(38, 9, 4), c.grey[0] ? " 0  " : " 17 ");
    EXPECT_EQ(ShownText(38, 11, 23), " off, an attribute map ");
    p.Press(KEY_ESC);
    App::Run();
  }
}

TEST_F(TilesWindow, TheLinesShowTheirValues) {
  ListingOptions& o = t.st.options;
  o.ConvertingMode = MODE_BLOCK;
  o.Unique = 2;
  o.TileMap = 1;
  o.TileBase = 256;
  o.MapEntry = 2;
  o.FlipBitH = 10;
  o.FlipBitV = 11;
  o.Remap = {"sheets/level/palettes/the-game.pal", RawPalette::kRgb, true};
  p.Press(KEY_ALT_X);
  for (uint16_t k : kFourthPart) p.Press(k);
  App::Run();
  const struct {
    const char* label;
    const char* value;
  } lines[] = {
      {"tile base ............:", " 256 "},
      {"map entries ..........:", " words "},
      {"flip bits ............:", " H bit 10, V bit 11 "},
      // Cut to the field: its end, where the file's own name is.
      {"remap to palette .....:", " .../palettes/the-game.pal "},
      {"missing colour .......:", " takes the nearest "},
      {"raw palette ..........:", " RGB, 8-bit "},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ShownText(14, 9 + i, 23), lines[i].label);
    EXPECT_EQ(ShownText(38, 9 + i, static_cast<int>(std::strlen(lines[i].value))), lines[i].value);
  }
}

// Space on the remap line opens the file window (F3's, with its own
// title); a file that is no palette is refused there with the reason on
// the note line; Esc leaves the name as it was, Del turns the remap off.
TEST_F(TilesWindow, TheRemapLineTakesAPaletteFileFromItsWindow) {
  ScratchDir dir;
  const std::string palette = dir.Make("game.pal", JascPal(kGame));
  const std::string text = dir.Make("notes.txt", "no palette here\n");
  std::vector<uint16_t> to_line = {KEY_ALT_X};
  to_line.insert(to_line.end(), kFourthPart.begin(), kFourthPart.end());
  to_line.insert(to_line.end(), kRemapLine, KEY_DOWN);

  // Each run starts again from the main screen: its keys from there.
  auto run = [&](uint16_t opens, const std::string& name, std::vector<uint16_t> after) {
    for (uint16_t k : to_line) p.Press(k);
    p.Press(opens);
    Type(name);
    for (uint16_t k : after) p.Press(k);
    App::Run();
  };
  run(KEY_SPACE, "", {});
  EXPECT_EQ(ShownText(7, 6, 31), "  >>> palette file to remap to ");
  run(KEY_SPACE, palette, {KEY_ENTER});
  EXPECT_EQ(ShownText(13, 6, 19), "  >>> extra options");
  EXPECT_EQ(ShownText(38, 9 + kRemapLine, 26), App::Padded(Cut(palette), 26));
  EXPECT_FALSE(t.st.options.Remap.on());  // till Enter takes the window's lines
  run(KEY_SPACE, palette, {KEY_ENTER, KEY_ENTER});
  EXPECT_EQ(t.st.options.Remap.file, palette);

  // Not a palette: refused in the window, which stays open.
  run(KEY_RIGHT, text, {KEY_ENTER});
  EXPECT_EQ(Text(2, 27, 13, 21), "ERROR: not a palette.");
  const std::string note = Text(0, 1, 22, 63);
  EXPECT_EQ(note.rfind("--remap: '" + text.substr(0, 20), 0), 0u) << note;
  run(KEY_RIGHT, text, {KEY_ENTER, KEY_ENTER, KEY_ESC});
  EXPECT_EQ(ShownText(13, 6, 19), "  >>> extra options");
  run(KEY_RIGHT, text, {KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ENTER});
  EXPECT_EQ(t.st.options.Remap.file, palette);

  // Del: off, and its nearest and raw format with it.
  t.st.options.Remap.nearest = true;
  t.st.options.Remap.format = RawPalette::kVga;
  for (uint16_t k : to_line) p.Press(k);
  p.Press({kDel, KEY_ENTER});
  App::Run();
  EXPECT_FALSE(t.st.options.Remap.on());
  EXPECT_FALSE(t.st.options.Remap.nearest);
  EXPECT_EQ(t.st.options.Remap.format, RawPalette::kGuess);
}

TEST(TilesListing, TheScreenListsWhatTheCommandLineLists) {
  ScratchDir dir;
  const std::string in = dir.Make("level.bmp", BmpFile(Reordered({3, 1, 0, 2})));
  const std::string palette = dir.Make("game.pal", JascPal(kGame));
  const std::string truecolour = dir.Make("photo.bmp", BmpTrueColourFile(32, 8));
  // A raw palette of bytes below 64: guessed as VGA values, so only
  // --remap-format=rgb reads kGame's small colours as they are.
  const std::vector<Colour> dim = {{0, 0, 0}, {40, 20, 10}, {10, 40, 20}, {20, 10, 40}};
  std::string raw;
  for (const Colour& c : dim) raw += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  raw.resize(768, '\0');
  const std::string raw_file = dir.Make("game.raw", raw);
  Sprite dim_sprite = Pattern(32, 8, 4);
  dim_sprite.palette = dim;
  const std::string dim_in = dir.Make("dim.bmp", BmpFile(dim_sprite));
  const struct {
    const char* what;
    std::string input;
    std::vector<uint16_t> keys;
    std::vector<std::string> args;
  } cases[] = {
      {"remapped to a JASC palette", in, RemapTo(palette), {"--remap=" + palette}},
      {"true colour to the nearest colours", truecolour, RemapTo(palette, {KEY_DOWN, KEY_SPACE}),
       {"--remap=" + palette, "--remap-nearest"}},
      {"a raw palette read as RGB", dim_in, RemapTo(raw_file, {KEY_DOWN, KEY_DOWN, KEY_RIGHT}),
       {"--remap=" + raw_file, "--remap-format=rgb"}},
      {"tile base, word entries and flip bits",
       in,
       {kPgDn, KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_DOWN, KEY_SPACE, kPgDn, kPgDn, kAltRight, KEY_LEFT, KEY_DOWN, KEY_LEFT,
        KEY_DOWN, KEY_LEFT, KEY_LEFT},
       {"--unique=flips", "--tilemap", "--tile-base=15", "--map-entry=word", "--flip-bits=13,14"}},
      {"byte entries from tile base 200", in,
       Keys({kPgDn, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_SPACE, kPgDn, kPgDn, kAltLeft, kAltRight, kAltRight,
             kAltRight, kAltRight, kAltRight, kAltRight, kAltRight, kAltRight, kAltRight, kAltRight, kAltRight,
             kAltRight, kAltRight, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
             KEY_RIGHT, KEY_DOWN, KEY_RIGHT}),
       {"--unique", "--tilemap", "--tile-base=200", "--map-entry=byte"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BothListings both = ListBothWays(dir, c.input, {c.keys, c.args});
    ASSERT_EQ(both.line.status, 0) << both.line.err;
    EXPECT_FALSE(both.screen.empty());
    EXPECT_EQ(both.screen, both.line_listing);
    std::smatch moved;
    if (std::regex_search(both.screen, moved, std::regex("remapped\\.+: (\\d+) pixels")))
      EXPECT_EQ(both.app->Text(0, 1, 22, 16 + static_cast<int>(moved[1].length())),
                "remapped " + moved[1].str() + " pixels");
    else
      EXPECT_EQ(both.app->Text(0, 1, 22, 10), "[F2]-Start");
  }
}

// What the command line refuses F2 refuses with its message on the note
// line and a box, and writes nothing.
TEST(TilesListing, TheScreenRefusesWhatTheCommandLineRefuses) {
  ScratchDir dir;
  const std::string in = dir.Make("level.bmp", BmpFile(Reordered({3, 1, 0, 2})));
  const std::string lacking = dir.Make("small.pal", JascPal({kGame[0], kGame[1], kGame[2]}));
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<std::string> args;
    const char* box;
  } cases[] = {
      {"a colour the palette lacks", RemapTo(lacking), {"--remap=" + lacking}, "ERROR: colour missing."},
      // Set with the tile map on, then the tile map turned off.
      {"a tile base without the tile map",
       {kPgDn, KEY_UP, KEY_SPACE, kPgDn, kPgDn, KEY_RIGHT, kPgUp, kPgUp, KEY_UP, KEY_SPACE},
       {"--tile-base=1"},
       "ERROR: tile options clash."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BothListings both = ListBothWays(dir, in, {c.keys, c.args});
    EXPECT_NE(both.line.status, 0);
    EXPECT_TRUE(both.screen.empty());
    EXPECT_EQ(both.app->Text(0, 1, 22, 63).substr(0, AsNote(both.line.err).size()), AsNote(both.line.err))
        << both.line.err;
    EXPECT_EQ(both.app->Text(1, 27, 13, static_cast<int>(std::strlen(c.box))), c.box);
  }
}

// Refusals set where the window cannot make them (a palette file that no
// longer reads as one; the remap in whole-file mode, set before the mode)
// stop F2 as they stop the command line.
TEST_F(TilesWindow, F2RefusesTheRemapAsTheCommandLine) {
  ScratchDir dir;
  const std::string in = dir.Make("level.bmp", BmpFile(Reordered({3, 1, 0, 2})));
  const std::string broken = dir.Make("broken.gpl", "GIMP Palette\n1 2\n");
  const std::string palette = dir.Make("game.pal", JascPal(kGame));
  const struct {
    const char* what;
    ConvertingModeCode mode;
    std::string remap;
    std::vector<std::string> args;
    int status;
    const char* box;
  } cases[] = {
      {"a palette file that is none", MODE_BLOCK, broken, {"--mode=block", "--remap=" + broken}, 1,
       "ERROR: bad palette file."},
      {"a remap in whole-file mode", MODE_WHOLEFILE, palette, {"--remap=" + palette}, 2,
       "ERROR: remap options clash."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / "screen.asm";
    std::filesystem::remove(out);
    t.st.options.ConvertingMode = c.mode;
    t.st.options.Remap.file = c.remap;
    Choose(KEY_F3, in);
    Choose(KEY_F4, out);
    p.Press(KEY_F2);
    App::Run();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {in, dir / "line.asm"});
    const Outcome line = RunTerevox(args, dir.path());
    EXPECT_EQ(line.status, c.status);
    EXPECT_EQ(Text(0, 1, 22, 63).substr(0, AsNote(line.err).size()), AsNote(line.err)) << line.err;
    EXPECT_EQ(Text(1, 27, 13, static_cast<int>(std::strlen(c.box))), c.box);
    EXPECT_TRUE(ReadFile(out).empty());
  }
}

// With a remap set, F3 takes a true-colour picture as the picture a run
// gives indices (its size and MaxSize), not as bytes.
TEST_F(TilesWindow, F3TakesATrueColourPictureWhenARemapIsSet) {
  ScratchDir dir;
  const std::string in = dir.Make("photo.bmp", BmpTrueColourFile(40, 8));
  Choose(KEY_F3, in);
  App::Run();
  EXPECT_EQ(Text(0, 15, 6, 9), "1014 byte");
  t.st.options.Remap.file = dir.Make("game.pal", JascPal(kGame));
  Choose(KEY_F3, in);
  App::Run();
  EXPECT_EQ(Text(0, 15, 6, 9), "40x8 BMP ");
  EXPECT_EQ(t.st.options.OptionsSettings.MaxSize, 40);
}

// F5 shows the picture as a run lists it: with the palette's indices and
// colours; a colour the palette lacks is refused there as F2 refuses it.
TEST_F(TilesWindow, ThePreviewShowsThePictureRemapped) {
  ScratchDir dir;
  const Sprite sprite = Reordered({3, 1, 0, 2});
  const std::string in = dir.Make("level.bmp", BmpFile(sprite));
  Choose(KEY_F3, in);
  t.st.options.Remap.file = dir.Make("game.pal", JascPal(kGame));
  p.Press(KEY_F5);
  App::Run();
  ASSERT_TRUE(t.PreviewSource.IsPicture());
  ASSERT_EQ(t.PreviewSource.palette.size(), kGame.size());
  for (size_t i = 0; i < kGame.size(); ++i) EXPECT_EQ(t.PreviewSource.palette[i], kGame[i]) << i;
  uint8_t shown[32 * 8];
  ASSERT_EQ(t.PreviewSource.bytes->ReadAt(0, shown, sizeof shown), static_cast<ssize_t>(sizeof shown));
  for (size_t i = 0; i < sizeof shown; ++i) EXPECT_EQ(kGame[shown[i]], sprite.palette[sprite.pixels[i]]) << i;

  t.st.options.Remap.file = dir.Make("small.pal", JascPal({kGame[0], kGame[1]}));
  p.Press(KEY_F5);
  App::Run();
  EXPECT_EQ(Text(1, 27, 13, 22), "ERROR: colour missing.");
  EXPECT_EQ(Text(0, 1, 22, 9), "'" + in.substr(0, 8));
}

}  // namespace
}  // namespace terevox
