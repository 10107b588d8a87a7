// --remap on the command line: one picture saved with two palette orders,
// remapped to one palette in each kind of palette file, lists the same; a
// lacking colour stops the run with its name and place; the nearest colours
// are counted in the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

const std::vector<Colour> kGame = {{0, 0, 0}, {255, 85, 85}, {85, 255, 85}, {85, 85, 255}, {255, 255, 255}};

const std::vector<std::string> kBlocks = {"-mblock",          "--blocksize-x=4", "--blocksize-y=2", "--blockspace=0",
                                          "--blocknumber-x=2", "--blocknumber-y=2", "--no-date",      "--no-filename",
                                          "--palette=rgb",     "--syntax=nasm",     "-lsheet"};

Outcome ListBlocks(const ScratchDir& dir, std::vector<std::string> extra, const std::string& in) {
  std::vector<std::string> args = kBlocks;
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(in);
  args.push_back("-");
  return RunTerevox(args, dir.path());
}

// The picture's colours in the palette order `order` (a permutation of
// kGame's first four), its pixels the same colours wherever the order.
Sprite Reordered(const std::vector<int>& order) { return InPaletteOrder(Pattern(8, 4, 4), kGame, order); }

TEST(RemapCommandLine, TwoPaletteOrdersAndFourPaletteFilesGiveOneListing) {
  ScratchDir dir;
  const std::string a = dir.Make("a.pcx", PcxFile(Reordered({0, 1, 2, 3})));
  const std::string b = dir.Make("b.bmp", BmpFile(Reordered({3, 1, 0, 2})));
  std::string jasc = "JASC-PAL\n0100\n5\n", gimp = "GIMP Palette\nName: game\n", rgb, vga;
  for (const Colour& c : kGame) {
    const std::string line = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
    jasc += line + "\n";
    gimp += line + " colour\n";
    rgb += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    vga += {static_cast<char>(c.r >> 2), static_cast<char>(c.g >> 2), static_cast<char>(c.b >> 2)};
  }
  Sprite sheet = Pattern(2, 2, 5);
  sheet.palette = kGame;
  const std::vector<std::vector<std::string>> palettes = {
      {"--remap=" + dir.Make("game.pal", jasc)},
      {"--remap=" + dir.Make("game.gpl", gimp)},
      {"--remap=" + dir.Make("game.rgb", rgb)},
      {"--remap=" + dir.Make("game.vga", vga), "--remap-format=vga"},
      {"--remap=" + dir.Make("sheet.png", PngFile(sheet))},
  };
  const Outcome first = ListBlocks(dir, palettes[0], a);
  ASSERT_EQ(first.status, 0) << first.err;
  // The indices are kGame's: pixel (x, y) of the pattern is (x + 3y) mod 4.
  EXPECT_NE(first.out.find("   db 0x00,0x01,0x02,0x03\n   db 0x03,0x00,0x01,0x02\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("   db 0xff,0x55,0x55\n"), std::string::npos);  // the palette is the file's
  for (const std::string& in : {a, b}) {
    for (const auto& remap : palettes) {
      SCOPED_TRACE(in + " " + remap[0]);
      const Outcome o = ListBlocks(dir, remap, in);
      EXPECT_EQ(o.status, 0) << o.err;
      // The input's name and size aside, every line is the same.
      EXPECT_EQ(o.out.substr(o.out.find("blocksize")), first.out.substr(first.out.find("blocksize")));
    }
  }
}

TEST(RemapCommandLine, ALackingColourIsRefusedWithItsPlace) {
  ScratchDir dir;
  Sprite s = Pattern(8, 4, 4);
  s.palette = {kGame[0], kGame[1], {10, 20, 30}, kGame[3]};
  const std::string in = dir.Make("in.pcx", PcxFile(s));
  const std::string pal = dir.Make("game.pal", "JASC-PAL\n0100\n2\n0 0 0\n255 85 85\n");
  const Outcome o = ListBlocks(dir, {"--remap=" + pal}, in);
  EXPECT_EQ(o.status, 1);
  // Pixel (2, 0) is the first of colour 2 in row order.
  EXPECT_EQ(o.err, "terevox: '" + in + "': colour #0A141E (pixel 2, 0) is not in the palette of '" + pal +
                       "'; --remap-nearest takes the nearest colour instead\n");
  EXPECT_TRUE(o.out.empty());
  const Outcome broken = ListBlocks(dir, {"--remap=" + dir.Make("bad.pal", "JASC-PAL\n0100\n")}, in);
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("--remap: '"), std::string::npos) << broken.err;
  EXPECT_NE(broken.err.find("bad.pal': JASC-PAL line 3: no colour count"), std::string::npos) << broken.err;
}

TEST(RemapCommandLine, NearestColoursAreCountedInTheFrame) {
  ScratchDir dir;
  Sprite s = Pattern(8, 4, 4);
  s.palette = {kGame[0], {250, 80, 90}, kGame[2], {80, 90, 250}};
  const std::string in = dir.Make("in.png", PngFile(s, {.kind = PngKind::kRgb}));
  const std::string pal = dir.Make("game.gpl", "GIMP Palette\n0 0 0 a\n255 85 85 b\n85 255 85 c\n85 85 255 d\n");
  const Outcome o = ListBlocks(dir, {"--remap=" + pal, "--remap-nearest"}, in);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("; \xE2\x96\xA0 remapped........: 16 pixels to the nearest colour\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("   db 0x00,0x01,0x02,0x03\n"), std::string::npos);
}

// The redmean distance, written out as documented.
int64_t Distance(Colour a, Colour b) {
  const int64_t r = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return (512 + r) * dr * dr + 1024 * dg * dg + (767 - r) * db * db;
}

Colour TrueColour(uint32_t x, uint32_t y) {
  const uint32_t c = TrueColourAt(x, y);
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

std::string GimpPalette(const std::vector<Colour>& colours) {
  std::string t = "GIMP Palette\n";
  for (const Colour& c : colours) t += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " c\n";
  return t;
}

// A true-colour picture (a colour for every pixel, more than 256 in the
// PNG) is listable once remapped: its --pixels list as the indices worked
// out here over every entry, and without --remap it is refused as ever.
TEST(RemapCommandLine, TrueColourPicturesTakeThePalettesIndices) {
  ScratchDir dir;
  auto list = [&](std::vector<std::string> args) {
    for (const char* same : {"--no-filesize", "--no-filename", "--no-date"}) args.insert(args.begin(), same);
    args.push_back("-");
    return RunTerevox(args, dir.path());
  };
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "--pixels");
    return list(args);
  };
  // The indices as raw bytes.
  auto indices = [&](const std::string& bytes) {
    const Outcome o = list({dir.Make("indices.bin", bytes)});
    EXPECT_EQ(o.status, 0) << o.err;
    return o.out;
  };
  const struct {
    std::string name;
    std::string bytes;
    uint32_t width, height;
    std::string refused;
  } pictures[] = {
      {"many.png", PngTrueColourFile(20, 15), 20, 15, "PNG has 300 colours, more than the 256 a palette holds"},
      {"true.bmp", BmpTrueColourFile(9, 7), 9, 7, "BMP with 24 bits per pixel is not indexed"},
  };
  // Uneven colours; the nearest are mostly not the picture's own.
  std::vector<Colour> uneven;
  for (int i = 0; i < 40; ++i)
    uneven.push_back({static_cast<uint8_t>(i * 53 % 256), static_cast<uint8_t>(i * 97 % 256),
                      static_cast<uint8_t>(i * 31 % 256)});
  const std::string near_pal = dir.Make("uneven.gpl", GimpPalette(uneven));
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const std::string in = dir.Make(p.name, p.bytes);
    const Outcome refused = run({in});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "terevox: '" + in + "': " + p.refused + "\n");

    // Nearest: each pixel the entry of least distance, the first of equals.
    std::string nearest;
    int64_t moved = 0;
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) {
        size_t best = 0;
        for (size_t k = 1; k < uneven.size(); ++k)
          if (Distance(TrueColour(x, y), uneven[k]) < Distance(TrueColour(x, y), uneven[best])) best = k;
        nearest += static_cast<char>(best);
        moved += uneven[best] == TrueColour(x, y) ? 0 : 1;
      }
    const Outcome near = run({"--remap=" + near_pal, "--remap-nearest", in});
    ASSERT_EQ(near.status, 0) << near.err;
    // The frame's remark line aside, the listing is the indices'.
    const std::string remark = " remapped........: " + std::to_string(moved) + " pixels to the nearest colour";
    std::string listed = near.out;
    const size_t at = listed.find(remark);
    ASSERT_NE(at, std::string::npos) << listed;
    const size_t line = listed.rfind('\n', at) + 1;
    listed.erase(line, listed.find('\n', at) + 1 - line);
    EXPECT_EQ(listed, indices(nearest));

    // Exact: a palette of every colour in a shuffled order and one more.
    std::vector<Colour> every = {{1, 2, 3}};
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) every.push_back(TrueColour(x, y));
    if (every.size() > 256) {
      // More colours than a palette holds: the first pixel past it lacks its colour.
      every.resize(256);
      const uint32_t n = 255;
      const Outcome lacking = run({"--remap=" + dir.Make("part.gpl", GimpPalette(every)), in});
      EXPECT_EQ(lacking.status, 1);
      char name[8];
      const Colour c = TrueColour(n % p.width, n / p.width);
      std::snprintf(name, sizeof name, "#%02X%02X%02X", c.r, c.g, c.b);
      EXPECT_EQ(lacking.err, "terevox: '" + in + "': colour " + name + " (pixel " + std::to_string(n % p.width) +
                                 ", " + std::to_string(n / p.width) + ") is not in the palette of '" +
                                 dir / "part.gpl" + "'; --remap-nearest takes the nearest colour instead\n");
      continue;
    }
    std::reverse(every.begin() + 1, every.end());
    std::string exact;
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x)
        exact += static_cast<char>(std::find(every.begin(), every.end(), TrueColour(x, y)) - every.begin());
    const Outcome o = run({"--remap=" + dir.Make("every.gpl", GimpPalette(every)), in});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, indices(exact));
  }
}

TEST(RemapCommandLine, UsageErrors) {
  ScratchDir dir;
  const std::string in = dir.Make("in.pcx", PcxFile(Pattern(8, 4, 4)));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--remap-nearest"}, "--remap-nearest chooses colours for --remap, which is not given"},
      {{"--remap-format=rgb"}, "--remap-format says how --remap's raw palette is read, and --remap is not given"},
      {{"--remap=x", "--remap-format=cmyk"}, "invalid raw palette format 'cmyk' (rgb or vga)"},
      {{"--remap=x", "--raw"}, "--remap gives a picture's pixels new indices; --raw takes the input as raw bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome o = ListBlocks(dir, c.args, in);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "terevox: " + c.message + "\nTry 'terevox --help'.\n");
  }
  const Outcome whole = RunTerevox({"--remap=x", in, "-"}, dir.path());
  EXPECT_EQ(whole.err, "terevox: --remap changes a picture's pixels, which only block mode, --pixels or --palette "
                       "lists\nTry 'terevox --help'.\n");
}

}  // namespace
}  // namespace terevox
