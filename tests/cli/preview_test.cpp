// --preview: the parser's rules, then the real binary's PNG read back pixel
// by pixel and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cli/options.h"
#include "preview/canvas.h"
#include "preview/colour.h"
#include "support/picture_files.h"
#include "support/png_files.h"
#include "support/run_terevox.h"
#include "support/tree.h"

namespace terevox {
namespace {

using namespace testing_support;

// A lone INPUT is enough once --preview names a file, and output then stays empty; without
// --preview the same operand fails for want of an OUTPUT.
TEST(PreviewCommandLine, Operands) {
  // A row with an error text is checked for its action and message alone, so the empty output and
  // preview in those rows are fillers that are not compared.
  const struct {
    std::vector<std::string_view> args;
    const char* error;  // nullptr: parses
    const char* output;
    const char* preview;
  } kCases[] = {
      {{"--preview=p.png", "in"}, nullptr, "", "p.png"},
      {{"--preview", "p.png", "in", "out"}, nullptr, "out", "p.png"},
      {{"--preview=-", "in", "out.asm"}, nullptr, "out.asm", "-"},
      {{"--preview=p.png", "in", "-"}, nullptr, "-", "p.png"},
      {{"--preview=", "in"}, "option '--preview' needs a file name or -", "", ""},
      {{"--preview=-", "in", "-"}, "the listing and the preview cannot both go to standard output", "", ""},
      {{"--maxsize=0", "--preview=p.png", "in"}, "cannot preview: maxsize 0 makes a picture without width", "", ""},
      {{"--preview=p.png"}, "missing operand: INPUT and OUTPUT", "", ""},
      {{"--preview=p.png", "a", "b", "c"}, "extra operand 'c'", "", ""},
      {{"in"}, "missing OUTPUT operand after 'in'", "", ""},
      {{"--decode", "--preview=p.png", "in.asm", "out"},
       "--preview shows a grid over an input, not a listing to --decode", "", ""},
  };
  for (const auto& c : kCases) {
    const ParsedCommandLine r = ParseCommandLine(c.args);
    if (c.error != nullptr) {
      EXPECT_EQ(r.action, ParsedCommandLine::kUsageError) << c.error;
      EXPECT_EQ(r.error, c.error);
      continue;
    }
    ASSERT_EQ(r.action, ParsedCommandLine::kConvert) << r.error;
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.preview, c.preview);
  }
}

// Each test gets its own scratch directory holding a 50-byte raw input. dir must stay declared
// before in and png, because their initializers build paths from it and members are initialized in
// declaration order.
class PreviewBinary : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string in = dir / "pic.raw";
  std::string png = dir / "pic.png";
  // Byte n of the input must have the value n: the raw test below expects the pixel at position n
  // to show VGA colour n.
  void SetUp() override { WriteFile(in, Counting(50)); }
  Outcome Run(const std::vector<std::string>& args, const std::string& stdout_path = "") {
    return RunTerevox(args, dir.path(), stdout_path);
  }
};

// Rebuilds the expected picture from positions in the input and compares every pixel, so both the
// grid arithmetic and the dimming are checked independently of the drawing code.
TEST_F(PreviewBinary, PngOfARawInputFollowsTheRule) {
  // 10 bytes a line, 5 lines of input; two bands of two 3 x 2 blocks, the
  // second band reaching past the end of the input (lines 3 to 4 of 6).
  const Outcome r = Run({"--blocksize-x=3", "--blocksize-y=2", "--blockspace=1", "--blocknumber-x=2",
                         "--blocknumber-y=3", "--maxsize=10", "--preview=" + png, in});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const testing::RgbImage image = testing::DecodePngFile(png);
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 10u);
  ASSERT_EQ(image.height, 8u);  // the third band's last row starts at 70
  // Positions that a block covers. Blocks start 3 + 1 = 4 bytes apart and bands 2 + 1 = 3 lines of
  // 10 bytes apart. For v = 1, z = 1, y = 1, i = 2 that is 30 + 4 + 10 + 2 = 46, or column 6 of
  // row 4.
  std::set<int> listed;
  for (int v = 0; v < 3; ++v)
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 3; ++i) listed.insert(v * 3 * 10 + z * 4 + y * 10 + i);
  const auto& vga = preview::VgaPalette();
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const int pos = static_cast<int>(y * 10 + x);
      // Past the 50 bytes the expected colour is already dimmed, even inside a block: position 60
      // is in the listed set but has no byte to show.
      Rgb want = pos < 50 ? vga[pos] : preview::Dimmed(vga[0]);
      // The test on pos keeps the area past the end from being dimmed a second time; only real
      // bytes in the gaps and outside the blocks are dimmed here.
      if (pos < 50 && !listed.count(pos)) want = preview::Dimmed(want);
      const uint8_t* got = image.At(x, y);
      EXPECT_EQ((Rgb{got[0], got[1], got[2]}), want) << x << "," << y;
    }
}

TEST_F(PreviewBinary, PngOfAnIndexedPngInputKeepsItsPalette) {
  // 6 x 5 pixels of five colours; colour 0 is not black, so that "colour 0
  // dimmed" past the end shows. Lines are the picture's width.
  const Sprite sprite = Pattern(6, 5, 5);
  const std::string picture = dir / "sprites.png";
  WriteFile(picture, PngFile(sprite));
  const Outcome r = Run({"--blocksize-x=2", "--blocksize-y=2", "--blockspace=1", "--blocknumber-x=2",
                         "--blocknumber-y=3", "--preview=" + png, picture});
  ASSERT_EQ(r.status, 0) << r.err;
  const testing::RgbImage image = testing::DecodePngFile(png);
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 6u);
  ASSERT_EQ(image.height, 8u);  // the third band's last row starts at 6 * 7 + 3
  // The same sum as for the raw input, with the picture's width of 6 as the line length: bands are
  // 3 * 6 = 18 positions apart and blocks 2 + 1 = 3. The last block row starts at 36 + 3 + 6 = 45,
  // which is in row 7 and gives the height of 8.
  std::set<int> listed;
  for (int v = 0; v < 3; ++v)
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 2; ++i) listed.insert(v * 3 * 6 + z * 3 + y * 6 + i);
  auto colour = [&](int index) {
    const Colour c = sprite.palette[index];
    return Rgb{c.r, c.g, c.b};
  };
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const int pos = static_cast<int>(y * 6 + x);
      // The picture has 6 * 5 = 30 pixels, so this bound also keeps the index into sprite.pixels
      // valid for the three rows below it.
      Rgb want = pos < 30 ? colour(sprite.pixels[pos]) : preview::Dimmed(colour(0));
      if (pos < 30 && !listed.count(pos)) want = preview::Dimmed(want);
      const uint8_t* got = image.At(x, y);
      EXPECT_EQ((Rgb{got[0], got[1], got[2]}), want) << x << "," << y;
    }
  // Block mode decodes the picture for its listing and hands it to the
  // preview: the same PNG, besides the listing and alone.
  const std::string out = dir / "sprites.asm", alone = dir / "alone.asm", block_png = dir / "block.png";
  const std::vector<std::string> block = {"-m", "block", "--blocksize-x=2", "--blocksize-y=2", "--blockspace=1",
                                          "--blocknumber-x=2", "--blocknumber-y=3"};
  // args is taken by value so that the grid options can be put in front of it; the operands stay
  // last.
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), block.begin(), block.end());
    return Run(args);
  };
  ASSERT_EQ(with({picture, alone}).status, 0);
  // The first element spells out its type so that the list's type can be deduced; the bare braces
  // of the second then become a vector too. Two operands write a listing as well, one asks for the
  // preview alone.
  for (const std::vector<std::string>& operands : {std::vector<std::string>{picture, out}, {picture}}) {
    // Without this, the PNG of the first round could satisfy the comparison in the second even if
    // that run wrote nothing.
    std::filesystem::remove(block_png);
    std::vector<std::string> args = {"--preview=" + block_png};
    args.insert(args.end(), operands.begin(), operands.end());
    const Outcome b = with(args);
    ASSERT_EQ(b.status, 0) << b.err;
    // png still holds the preview made above without block mode, so this also ties the two modes
    // to the same bytes.
    EXPECT_EQ(ReadFile(block_png), ReadFile(png)) << operands.size();
  }
  EXPECT_EQ(ReadFile(out), ReadFile(alone));
}

// The preview draws its grid over a picture's lines, which are its width in
// every mode, as a block listing takes them: a --maxsize given must be that
// width, with or without a listing, or nothing is written.
TEST_F(PreviewBinary, AMaxSizeGivenIsThePicturesWidth) {
  const std::string picture = dir / "sprites.png", out = dir / "sprites.asm";
  WriteFile(picture, PngFile(Pattern(6, 5, 5)));
  const std::string refused =
      "terevox: --maxsize 320 does not fit '" + picture + "': a picture's lines are its width, 6 pixels (leave "
      "--maxsize out)\nTry 'terevox --help'.\n";
  // The four refused rows cover the preview alone, with a listing, with --pixels and in block
  // mode; all must give the same message and status 2.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--maxsize=320", "--preview=" + png, picture}, 2},
      {{"--maxsize=320", "--preview=" + png, picture, out}, 2},
      {{"--maxsize=320", "--pixels", "--preview=" + png, picture}, 2},
      {{"-m", "block", "--maxsize=320", "--preview=" + png, picture}, 2},
      {{"--maxsize=6", "--preview=" + png, picture}, 0},
      {{"--raw", "--maxsize=320", "--preview=" + png, picture}, 0},  // its bytes take any MaxSize
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    // Each row starts without a PNG, so the existence checks below speak of this run and not of an
    // earlier one.
    std::filesystem::remove(png);
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(std::filesystem::exists(png));
      continue;
    }
    EXPECT_EQ(r.err, refused);
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // The width given draws what no --maxsize draws.
  ASSERT_EQ(Run({"--preview=" + png, picture}).status, 0);
  // Read before the next run, which writes to the same path.
  const std::string without = ReadFile(png);
  ASSERT_EQ(Run({"--maxsize=6", "--preview=" + png, picture}).status, 0);
  EXPECT_EQ(ReadFile(png), without);
}

// Takes a preview without --mask as the reference, so dimming and palette need no second model
// here: only see-through pixels may differ from it.
TEST_F(PreviewBinary, TransparentPixelsOfTheBlocksAreCheckered) {
  // The see-through colour of --mask shows as the checkerboard inside the
  // blocks only; every other pixel is as without it.
  const Sprite sprite = Pattern(6, 5, 5);
  const std::string picture = dir / "sprites.bmp", plain = dir / "plain.png";
  WriteFile(picture, BmpFile(sprite));
  const std::vector<std::string> block = {"-m", "block", "--blocksize-x=2", "--blocksize-y=2", "--blockspace=1",
                                          "--blocknumber-x=2", "--blocknumber-y=2"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), block.begin(), block.end());
    return Run(args);
  };
  ASSERT_EQ(with({"--preview=" + plain, picture}).status, 0);
  const Outcome r = with({"--mask", "--transparent=1", "--preview=" + png, picture});
  ASSERT_EQ(r.status, 0) << r.err;
  const testing::RgbImage want = testing::DecodePngFile(plain), got = testing::DecodePngFile(png);
  ASSERT_TRUE(want.ok && got.ok);
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  int checkered = 0;
  for (uint32_t y = 0; y < got.height; ++y)
    for (uint32_t x = 0; x < got.width; ++x) {
      // Blocks of 2 and a gap of 1 repeat every 3 pixels both ways, so columns 0, 1, 3, 4 and rows
      // 0, 1, 3, 4 are listed. At x = 4, y = 3 the remainders are 1 and 0: listed, and pixel 3 * 6
      // + 4 = 22. The bounds on x and y come before the pixel lookup below, which they keep inside
      // the 30 pixels.
      const bool listed = x % 3 < 2 && y % 3 < 2 && x < 6 && y < 5;
      const bool see_through = listed && sprite.pixels[y * 6 + x] == 1;
      const uint8_t* w = want.At(x, y);
      const Rgb expected = see_through ? preview::CheckerAt(x, y) : Rgb{w[0], w[1], w[2]};
      const uint8_t* g = got.At(x, y);
      EXPECT_EQ((Rgb{g[0], g[1], g[2]}), expected) << x << "," << y;
      checkered += see_through ? 1 : 0;
    }
  // Guards against an empty proof: if no listed pixel had index 1, the loop would pass without
  // meeting a checkerboard.
  EXPECT_GT(checkered, 0);
}

TEST_F(PreviewBinary, BesidesTheListingAndOnStandardOutput) {
  const std::string out = dir / "pic.asm", alone = dir / "alone.asm";
  // The listing made without --preview is the reference: asking for a preview must not change a
  // byte of it.
  ASSERT_EQ(Run({"-m", "block", in, alone}).status, 0);
  Outcome r = Run({"-m", "block", "--preview=" + png, in, out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out), ReadFile(alone));
  const std::string from_file = ReadFile(png);
  // Makes sure that the bytes used as the reference for standard output are a readable PNG and not
  // merely equal to themselves.
  EXPECT_TRUE(testing::DecodePng(from_file).ok);
  // Not a terminal: "-" is the same PNG on standard output.
  r = Run({"-m", "block", "--preview=-", in});
  ASSERT_EQ(r.status, 0) << r.err;
  // Equality of the whole output also shows that no message or listing text is mixed into the PNG.
  EXPECT_EQ(r.out, from_file);
}

TEST_F(PreviewBinary, FailuresTouchNothing) {
  // A PCX header (8 bits, one plane, 2 x 2 pixels) and no pixel data.
  std::string pcx(128, '\0');
  // The header stores the last column and row, so 1 and 1 with zero origins mean 2 x 2 pixels. The
  // 256-colour palette takes 769 bytes at the end of a PCX, marker included, and this file has 128
  // in all.
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 1, pcx[10] = 1, pcx[65] = 1, pcx[66] = 2;
  WriteFile(dir / "bad.pcx", pcx);
  WriteFile(dir / "old.asm", "the listing of an earlier run\n");
  std::filesystem::create_symlink(dir / "old.asm", dir / "link.asm");
  // The relative target is resolved from the link's own directory, so it means fresh.asm in the
  // scratch directory, which must not exist yet.
  std::filesystem::create_symlink("fresh.asm", dir / "dangling.png");
  // Taken after the set-up and used for every row: each run must leave the directory as it was, or
  // the later rows fail as well.
  const Tree before = Snapshot(dir.path());
  // In these strings / binds tighter than +, so dir / "new.asm" is joined into a path before the
  // text around it is added. In the last row 9999 * 999998 is 9998980002 pixels, far above the
  // limit, although the input has only 50 bytes.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } kCases[] = {
      {{"--preview=" + png, dir / "missing.raw", dir / "x.asm"},
       "terevox: cannot open '" + dir / "missing.raw" + "': No such file or directory\n"},
      {{"--preview=" + in, in}, "terevox: '" + in + "' and '" + in + "' are the same file\n"},
      // The preview and the listing into one file: one would replace the other.
      {{"--preview=" + dir / "new.asm", in, dir / "./new.asm"},
       "terevox: '" + dir / "new.asm" + "' and '" + dir / "./new.asm" + "' are the same file\n"},
      {{"--preview=" + dir / "link.asm", in, dir / "old.asm"},
       "terevox: '" + dir / "link.asm" + "' and '" + dir / "old.asm" + "' are the same file\n"},
      {{"--preview=" + dir / "dangling.png", in, dir / "fresh.asm"},  // a link to the OUTPUT, not there yet
       "terevox: '" + dir / "dangling.png" + "' and '" + dir / "fresh.asm" + "' are the same file\n"},
      {{"--preview=" + png, dir / "bad.pcx"}, "terevox: '" + dir / "bad.pcx" + "': PCX has no room for its 256-colour palette\n"},
      {{"--preview=" + dir / "no/such/dir.png", in, dir / "x.asm"},
       "terevox: cannot create '" + dir / "no/such/dir.png" + "': No such file or directory\n"},
      {{"--blocksize-x=9999", "--blocknumber-x=9999", "--blocksize-y=9999", "--blocknumber-y=99",
        "--maxsize=9999", "--preview=" + png, in, dir / "x.asm"},
       "terevox: cannot preview '" + in + "': the preview would be 9999 x 999998 pixels, more than 268435456\n"},
  };
  for (const auto& c : kCases) {
    const Outcome r = Run(c.args);
    // These command lines all parse; they fail on files or sizes, hence status 1 and no "Try
    // 'terevox --help'" line.
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, c.message);
    // Covers the listing too: x.asm could be created in the row with the missing preview
    // directory, yet it must not appear.
    EXPECT_EQ(Snapshot(dir.path()), before) << c.message;
  }
}

}  // namespace
}  // namespace terevox
