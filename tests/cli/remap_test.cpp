// --remap on the command line: one picture saved with two palette orders,
// remapped to one palette in each kind of palette file, lists the same; a
// lacking colour stops the run with its name and place; the nearest colours
// are counted in the frame.
#include <gtest/gtest.h>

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
Sprite Reordered(const std::vector<int>& order) {
  Sprite s = Pattern(8, 4, 4);
  s.palette.clear();
  for (int k : order) s.palette.push_back(kGame[static_cast<size_t>(k)]);
  std::vector<int> where(4);
  for (int i = 0; i < 4; ++i) where[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  for (uint8_t& p : s.pixels) p = static_cast<uint8_t>(where[p]);  // colour kGame[p] stays at its place
  return s;
}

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
