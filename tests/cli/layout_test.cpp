// The pixel layout options on the command line: what each usage error says,
// a pixel the bits cannot hold refused with its place and nothing created,
// a picture listed through a preset, and whole-file mode's --pixels packing
// the whole picture as one block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/reference_layout.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Runs the binary on small inputs and compares its messages and listings with expected ones. Wrong
// option combinations end with status 2, a picture that does not fit its layout with status 1, and
// neither may leave an output file. Where a listing succeeds in whole-file mode, it is decoded
// again and compared with bytes that ReferenceLayout computes from the same pixels, so the packing
// is checked apart from the listing's syntax.
TEST(LayoutCommandLine, UsageErrorsSayWhichOptionIsWrong) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", std::string(64, '\x01'));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line on stderr, without "terevox: "
  };
  const Case cases[] = {
      {{"-mblock", "--layout=amiga"},
       "invalid layout 'amiga' (chunky, packed, planar, planar-rows, planar-words, snes, modex, cga; presets vga, "
       "mode-x, ega, cga, font, nes, gb, sms, genesis, gba, atari-st)"},
      {{"-mblock", "--layout=planar"}, "--layout=planar needs --bpp (1 to 8)"},
      {{"-mblock", "--bpp=4"}, "--bpp=4 needs --layout (packed, planar, planar-rows, planar-words or snes)"},
      {{"-mblock", "--layout=modex", "--bpp=2"}, "--layout=modex takes no --bpp (it has 8 bits a pixel)"},
      {{"-mblock", "--layout=packed", "--bpp=3"}, "--layout=packed takes --bpp=1, 2 or 4, not 3"},
      {{"-mblock", "--bpp=9", "--layout=planar"}, "invalid value '9' for --bpp (a number 1-8)"},
      {{"-mblock", "--layout=ega", "--bpp=2"}, "--bpp=2 differs from preset 'ega' (planar, 4 bits, msb first)"},
      {{"-mblock", "--bit-order=lsb", "--layout=genesis"},
       "--bit-order=lsb differs from preset 'genesis' (packed, 4 bits, msb first)"},
      {{"-mblock", "--layout=chunky", "--bit-order=lsb"}, "--layout=chunky takes no --bit-order (one byte a pixel)"},
      {{"-mblock", "--bit-order=middle"}, "invalid bit order 'middle' (msb or lsb)"},
      {{"--layout=ega"}, "--layout=ega packs the blocks of block mode (--mode=block) or a picture's pixels (--pixels)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(in);
    args.push_back(dir / "out.asm");
    SCOPED_TRACE(c.args.back());
    const Outcome o = RunTerevox(args, dir.path());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "terevox: " + c.message + "\nTry 'terevox --help'.\n");
    // The cases share one directory and none may create out.asm, so a file left by one case would
    // fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));
  }
}

TEST(LayoutCommandLine, APixelTheBitsCannotHoldIsRefusedWithItsPlace) {
  ScratchDir dir;
  Sprite s = Pattern(32, 8, 16);
  // Colour 21 needs a palette entry of its own, so the palette grows to 32 before the pixel is
  // set.
  s.palette.resize(32);
  // Row 3, column 17 of a picture 32 pixels wide. 21 is binary 10101, five bits, while 4 bits end
  // at 15.
  s.pixels[3 * 32 + 17] = 21;
  const std::string hero = dir.Make("hero.png", PngFile(s));
  // Four blocks of 8 x 8 without a gap cover the 32 x 8 picture exactly. The changed pixel falls
  // in the third block, at column 1, but the message must give its place in the picture, (17, 3).
  const std::vector<std::string> grid = {"-mblock",           "--blocksize-x=8",   "--blocksize-y=8",
                                         "--blocknumber-x=4", "--blocknumber-y=1", "--blockspace=0"};
  std::vector<std::string> args = grid;
  for (const std::string& a : {std::string("--layout=ega"), hero, dir / "out.asm"}) args.push_back(a);
  const Outcome refused = RunTerevox(args, dir.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "terevox: '" + hero + "': pixel (17, 3) has colour 21, which 4 bits cannot hold\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));

  // Eight bits a pixel hold it; the frame names the layout.
  args = grid;
  for (const std::string& a : {std::string("--layout=mode-x"), hero, std::string("-")}) args.push_back(a);
  const Outcome listed = RunTerevox(args, dir.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  // 8 x 8 pixels of 8 bits make the 64 bytes a block.
  EXPECT_NE(listed.out.find("layout..........: modex, 8 bits, 64 bytes a block"), std::string::npos);
  // Goes in front so that the input and output stay the last arguments. The word must then be
  // missing from the whole listing, not just from one line.
  args.insert(args.begin(), "--no-blkinfo");
  EXPECT_EQ(RunTerevox(args, dir.path()).out.find("layout"), std::string::npos);
}

TEST(LayoutCommandLine, PixelsInWholeFileModePackTheWholePictureAsOneBlock) {
  ScratchDir dir;
  // 13 pixels across: no row ends on a byte boundary in any bit depth.
  const Sprite s = Pattern(13, 5, 4);
  const std::string pic = dir.Make("pic.png", PngFile(s));
  // The same pixels as rows of colour numbers, the form that ReferenceLayout takes.
  LayoutPixels px(5);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 13; ++x) px[y].push_back(s.At(x, y));
  struct Case {
    std::string layout;
    // The kind, bits and bit order that the preset must stand for, written out here so that a
    // changed preset shows up as different bytes.
    pixels::LayoutSpec spec;
    // Options besides the layout. The final comparison takes two entries as the sign of the word
    // listing, so another case with two options would have its expected bytes cut to an even count
    // as well.
    std::vector<std::string> more;
  };
  const Case cases[] = {
      {"font", {pixels::LayoutKind::kPacked, 1}, {}},  // colours 2 and 3 do not fit: see below
      {"nes", {pixels::LayoutKind::kPlanar, 2}, {"--syntax=nasm"}},
      {"gba", {pixels::LayoutKind::kPacked, 4, pixels::BitOrder::kLsb}, {"--syntax=ca65"}},
      {"mode-x", {pixels::LayoutKind::kModeX, 8}, {"--syntax=c", "--type=word"}},
      {"cga", {pixels::LayoutKind::kCga, 2}, {"--syntax=gas"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const std::string out = dir / "pic.asm", back = dir / "back.bin";
    std::vector<std::string> args = {"--pixels", "--layout=" + c.layout};
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.insert(args.end(), {pic, out});
    const Outcome listed = RunTerevox(args, dir.path());
    // One bit holds colours 0 and 1 only, so this case ends in a refusal. It has to come first:
    // the later cases write the same pic.asm, and the check that it does not exist would then
    // fail.
    if (c.layout == "font") {
      EXPECT_EQ(listed.status, 1);
      EXPECT_EQ(listed.err, "terevox: '" + pic + "': pixel (2, 0) has colour 2, which 1 bit cannot hold\n");
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::string expected;
    for (uint8_t b : ReferenceLayout(c.spec, px, 13, 5)) expected += static_cast<char>(b);
    // The frame shows the name of the layout's kind, not the preset given on the command line: for
    // nes it is the name of kPlanar.
    EXPECT_NE(ReadFile(out).find("layout..........: " + std::string(pixels::KindInfo(c.spec.kind).name)),
              std::string::npos);
    EXPECT_NE(ReadFile(out).find(" bytes for the picture"), std::string::npos);
    // No --syntax is passed although the cases list in different syntaxes, so the decoder has to
    // find the syntax from the listing itself.
    const Outcome decoded = RunTerevox({"--decode", out, back}, dir.path());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // Words: the last odd byte is not listed.
    EXPECT_EQ(ReadFile(back), c.more.size() == 2 ? expected.substr(0, expected.size() & ~size_t{1}) : expected);
  }
}

}  // namespace
}  // namespace terevox
