// --remap's palette files and the remapping itself: the four kinds of file
// read as one palette, their errors, a lacking colour named with its first
// pixel, and the nearest colour checked against every entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels/palette_files.h"
#include "pixels/remap.h"
#include "support/picture_files.h"

namespace terevox::pixels {
namespace {

using testing_support::Pattern;
using testing_support::PcxFile;
using testing_support::Sprite;

// Colours whose 6-bit VGA values (c >> 2) widen back to them exactly, as a
// DAC shows 21 and 63: 85 and 255.
const std::vector<Rgb> kGame = {{0, 0, 0}, {255, 85, 85}, {85, 255, 85}, {85, 85, 255}, {255, 255, 255}};

// The same colours in each kind of file.
std::string Jasc(const std::vector<Rgb>& p) {
  std::string t = "JASC-PAL\r\n0100\r\n" + std::to_string(p.size()) + "\r\n";
  for (const Rgb& c : p) t += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  return t;
}
std::string Gimp(const std::vector<Rgb>& p) {
  std::string t = "GIMP Palette\nName: game\nColumns: 4\n# a comment\n";
  for (const Rgb& c : p) t += std::to_string(c.r) + "\t" + std::to_string(c.g) + " " + std::to_string(c.b) + "\tname\n";
  return t;
}
std::string RawRgb(const std::vector<Rgb>& p) {
  std::string t;
  // Appending a list of three chars keeps zero bytes, which a C string would lose: black is three
  // of them.
  for (const Rgb& c : p) t += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  return t;
}
std::string RawVga(const std::vector<Rgb>& p) {
  std::string t;
  // Dropping two bits turns 255 into 63 and 85 into 21, so no byte reaches 64, which is what lets
  // a guess settle on VGA.
  for (const Rgb& c : p) t += {static_cast<char>(c.r >> 2), static_cast<char>(c.g >> 2), static_cast<char>(c.b >> 2)};
  return t;
}

TEST(PaletteFiles, EveryKindReadsAsTheSameColours) {
  Sprite s = Pattern(4, 1, 5);
  s.palette = kGame;
  struct Case {
    std::string bytes;
    RawPalette raw;
    std::string kind;
  } cases[] = {
      {Jasc(kGame), RawPalette::kGuess, "JASC-PAL"}, {Gimp(kGame), RawPalette::kGuess, "GIMP"},
      {RawRgb(kGame), RawPalette::kGuess, "raw RGB"}, {RawVga(kGame), RawPalette::kGuess, "raw VGA"},
      {RawVga(kGame), RawPalette::kVga, "raw VGA"},   {PcxFile(s), RawPalette::kGuess, "PCX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const PaletteFile f = ReadPalette(c.bytes, c.raw);
    ASSERT_TRUE(f.ok()) << f.error;
    EXPECT_EQ(f.kind, c.kind);
    // Only the first five are compared, as a PCX palette can have more entries; the min keeps a
    // shorter result from being read past its end.
    const std::vector<Rgb> head(f.colours.begin(), f.colours.begin() + std::min<size_t>(5, f.colours.size()));
    EXPECT_EQ(head, kGame);
  }
  // Dark RGB bytes read as VGA unless told.
  const std::string dark = RawRgb({{1, 2, 3}});
  EXPECT_EQ(ReadPalette(dark).colours[0], (Rgb{4, 8, 12}));
  EXPECT_EQ(ReadPalette(dark, RawPalette::kRgb).colours[0], (Rgb{1, 2, 3}));
}

TEST(PaletteFiles, BrokenFilesSayWhatIsWrong) {
  const struct {
    std::string bytes;
    RawPalette raw;
    std::string error;
  } cases[] = {
      {"JASC-PAL\n0200\n1\n0 0 0\n", RawPalette::kGuess, "JASC-PAL line 2: version is not 0100"},
      {"JASC-PAL\n0100\n2\n0 0 0\n", RawPalette::kGuess, "JASC-PAL line 5: the file ends before its last colour"},
      {"JASC-PAL\n0100\n1\n0 256 0\n", RawPalette::kGuess, "JASC-PAL line 4: is not three numbers 0-255"},
      {"JASC-PAL\n0100\n0\n", RawPalette::kGuess, "JASC-PAL line 3: no colours"},
      {"GIMP Palette\n1 2\n", RawPalette::kGuess, "GIMP palette line 2: is not three numbers 0-255 and a name"},
      {"GIMP Palette\nName: x\n", RawPalette::kGuess, "GIMP palette has no colours"},
      {std::string(770, 'x'), RawPalette::kGuess,
       "is no palette: not a picture, JASC-PAL or GIMP file, and 770 bytes are no raw palette (3 bytes a colour, at "
       "most 768)"},
      {std::string(3, 'x'), RawPalette::kVga,
       "has a byte of 64 or more, which no 6-bit VGA DAC value is (--remap-format=vga)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    EXPECT_EQ(ReadPalette(c.bytes, c.raw).error, c.error);
  }
  std::string many = "GIMP Palette\n";
  for (int i = 0; i < 257; ++i) many += "1 2 3\n";
  EXPECT_EQ(ReadPalette(many).error, "GIMP palette line 258: a colour past the 256th");
}

TEST(Remap, PixelsTakeTheFirstEntryOfTheirColour) {
  picture::Picture p;
  p.width = 3;
  p.height = 2;
  p.palette = {{85, 255, 85}, {0, 0, 0}, {255, 255, 255}};
  p.pixels = {0, 1, 2, 2, 1, 0};
  std::vector<Rgb> palette = kGame;
  palette.push_back({0, 0, 0});  // a repeat: the first one is taken
  // The last argument, when false, asks for exact matches. Picture entry 0 is palette entry 2,
  // entry 1 is black at 0 rather than the repeat at 5, and entry 2 is white at 4, which gives the
  // pixels below.
  const RemapOutcome o = Remap(p, palette, false);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.moved, 0);
  EXPECT_EQ(p.pixels, (std::vector<uint8_t>{2, 0, 4, 4, 0, 2}));
  EXPECT_EQ(p.palette, palette);
}

TEST(Remap, ALackingColourIsNamedWithItsFirstPixel) {
  picture::Picture p;
  p.width = 2;
  p.height = 2;
  p.palette = {{0, 0, 0}, {1, 2, 3}, {9, 9, 9}};
  p.pixels = {0, 0, 2, 1};  // colour 1 comes first in the palette, 2 first in the pixels
  // Remap works on the picture in place, so a copy is needed to show that a refusal leaves the
  // pixels alone.
  const picture::Picture before = p;
  const RemapOutcome o = Remap(p, kGame, false);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(ColourName(o.missing), "#090909");
  // Index 2 stands third in the pixels, and with a width of 2 that is (0, 1).
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 1);
  EXPECT_EQ(p.pixels, before.pixels);
}

TEST(Remap, NearestIsTheLeastDistanceOverEveryEntry) {
  // Every colour of a coarse cube against a palette of uneven colours.
  std::vector<Rgb> palette;
  // The odd factors have no divisor in common with 256, so the 40 entries all differ.
  for (int i = 0; i < 40; ++i)
    palette.push_back({static_cast<uint8_t>(i * 53 % 256), static_cast<uint8_t>(i * 97 % 256),
                       static_cast<uint8_t>(i * 31 % 256)});
  picture::Picture p;
  for (int r = 0; r < 256; r += 51)
    for (int g = 0; g < 256; g += 51)
      for (int b = 0; b < 256; b += 85)
        p.palette.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  // 6 x 6 x 4 steps make 144 colours, few enough for a byte index, with one pixel each.
  p.width = static_cast<uint32_t>(p.palette.size());
  p.height = 1;
  for (size_t i = 0; i < p.palette.size(); ++i) p.pixels.push_back(static_cast<uint8_t>(i));
  // Remap replaces the picture's palette, so the original colours are kept for the check.
  const std::vector<Rgb> colours = p.palette;
  const RemapOutcome o = Remap(p, palette, true);
  ASSERT_TRUE(o.ok);
  int64_t moved = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb c = colours[i];
    // The redmean distance, written out as documented.
    auto distance = [&](Rgb e) {
      // The sum is halved as integers, so a half is dropped (157 / 2 = 78) before it becomes a
      // double.
      const double mean = (c.r + e.r) / 2;
      const double dr = c.r - e.r, dg = c.g - e.g, db = c.b - e.b;
      return (512 + mean) * dr * dr / 256 + 4 * dg * dg + (767 - mean) * db * db / 256;
    };
    const double chosen = distance(palette[p.pixels[i]]);
    // Distances are compared, not indices, so either of two equally near entries would pass.
    for (const Rgb& e : palette) EXPECT_LE(chosen, distance(e)) << i;
    // With one pixel a colour, counting colours counts pixels; black is entry 0 of the palette, so
    // its pixel does not add to the count.
    moved += chosen > 0 ? 1 : 0;
  }
  EXPECT_EQ(o.moved, moved);
  EXPECT_EQ(ColourDistance({10, 20, 30}, {10, 20, 30}), 0);
}

}  // namespace
}  // namespace terevox::pixels
