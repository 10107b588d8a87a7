// Pictures through the command line: block mode and --pixels list the
// decoded indices exactly as a raw file of those indices with MaxSize the
// picture's width, --palette adds the palette, --info describes, and a
// broken picture is refused before anything is written.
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

// One byte per pixel with no row padding, so the raw file's MaxSize has to equal the sprite's
// width for its rows to line up.
std::string Indices(const Sprite& s) { return std::string(s.pixels.begin(), s.pixels.end()); }

// The frame lines that name the file differ between a picture and its raw
// indices; everything else must be equal.
const std::vector<std::string> kSame = {"--no-filesize", "--no-filename"};

// Takes `args` by value, so shared lists such as kSame and `grid` stay unchanged, and appends
// `more` at the end, so that calls can be nested with the operands last.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(PictureCommandLine, EveryFormatCutsTheSameGridAsItsRawIndices) {
  ScratchDir dir;
  // 10 x 7 with a grid of 3 x 2 blocks of 4 x 3: the last band and column
  // reach past the picture, which lists 0 as raw files do.
  const Sprite s = Pattern(10, 7, 16);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sheet.pcx", PcxFile(s)},        {"sheet.bmp", BmpFile(s, {.bits = 4})},
      {"sheet.png", PngFile(s)},        {"sheet.gif", GifFile(s)},
      {"sheet.lbm", IffFile(s)},        {"sheet.ilbm", IffFile(s, {.ilbm = true, .planes = 4})},
  };
  const std::vector<std::string> grid = {"-m",           "block",           "--blocksize-x=4", "--blocksize-y=3",
                                         "--blockspace=1", "--blocknumber-x=3", "--blocknumber-y=2", "-lsheet"};
  const std::string raw = dir.Make("raw.bin", Indices(s));
  const Outcome expected = RunTerevox(With(With(grid, kSame), {"--maxsize=10", raw, "-"}), dir.path());
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    // MaxSize is the picture's width.
    const Outcome got = RunTerevox(With(With(grid, kSame), {dir.Make(name, bytes), "-"}), dir.path());
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
  }
  // The size remark is the file's size, not the picture's.
  const Outcome sized = RunTerevox(With(grid, {dir / "sheet.pcx", "-"}), dir.path());
  EXPECT_NE(sized.out.find("input-filesize..: " + std::to_string(PcxFile(s).size()) + " byte"), std::string::npos);
}

TEST(PictureCommandLine, WholeFileListsTheFileUnlessPixelsAreAsked) {
  ScratchDir dir;
  const Sprite s = Pattern(9, 5, 4);
  const std::string png = dir.Make("p.png", PngFile(s, {.depth = 2}));
  const std::string raw = dir.Make("i.bin", Indices(s));
  // Returns the listing from standard output. It uses EXPECT_EQ because ASSERT_EQ cannot be used
  // in a function that returns a value; a failed run is reported and the comparison still goes on.
  auto run = [&](std::vector<std::string> args) {
    const Outcome o = RunTerevox(With(kSame, args), dir.path());
    EXPECT_EQ(o.status, 0) << o.err;
    return o.out;
  };
  // The file's own bytes: the PNG signature first.
  EXPECT_NE(run({png, "-"}).find("\r\n   DB 089h,050h,04eh,047h,00dh,00ah"), std::string::npos);
  EXPECT_EQ(run({"--raw", png, "-"}), run({png, "-"}));
  EXPECT_EQ(run({"--pixels", png, "-"}), run({raw, "-"}));
  // 9 x 5 gives 45 indices, an odd count, so the word listing also has to treat the leftover byte
  // as it does for a raw file.
  EXPECT_EQ(run({"--pixels", "-tword", png, "-"}), run({"-tword", raw, "-"}));
  // --raw: block mode cuts the file's bytes with the MaxSize given.
  const std::string bytes = run({"-mblock", "--raw", "--maxsize=5", "--blocksize-x=3", png, "-"});
  // With lines of 5 and blocks 3 wide, the rows are bytes 0 to 2 and 5 to 7 of the PNG signature,
  // 89 50 4e and 0a 1a 0a.
  EXPECT_NE(bytes.find("\r\n DB 089,050,04e\r\n DB 00a,01a,00a\r\n"), std::string::npos);
}

TEST(PictureCommandLine, PaletteAfterTheBody) {
  ScratchDir dir;
  // Two colours: (255, 128, 4) and (8, 16, 252).
  Sprite s{2, 1, {{255, 128, 4}, {8, 16, 252}}, {1, 0}};
  const std::string gif = dir.Make("two.gif", GifFile(s));
  // The literals are split because a hex escape takes in every hex digit that follows: "\xFAend"
  // would swallow the e, and "\xFAfile" the f.
  const std::string end = "\r\n;===============================\xFA" "end\xFA" "of\xFA" "file\xFA"
                          "=================================";
  struct Case {
    std::vector<std::string> args;
    std::string tail;  // the listing's end, from the body's last line
  };
  // The VGA rows hold each component divided by 4: 255, 128, 4 become 3f, 20, 01 and 8, 16, 252
  // become 02, 04, 3f; --palette=rgb keeps all 8 bits. In C, sprite_len stays 2, the pixels alone,
  // and the palette array counts its own 2 * 3 = 6 bytes.
  const Case cases[] = {
      {{"--palette=vga", "-mblock", "--blocksize-x=2", "--blocksize-y=1", "--blocknumber-x=1", "--blocknumber-y=1"},
       "\r\n DB 001,000"
       "\r\n; \xFE palette.........: 2 colours, 6-bit VGA DAC"
       "\r\n DB 03f,020,001"
       "\r\n DB 002,004,03f" + end},
      {{"--palette=rgb", "--pixels"},
       "   DB 001h,000h\r\n"
       "; \xFE palette.........: 2 colours, 8-bit RGB\r\n"
       "   DB 0ffh,080h,004h\r\n"
       "   DB 008h,010h,0fch\r\n" + end},
      // In the other syntaxes: their values, comments and line ends; C gives
      // the palette an array of its own.
      {{"--palette=vga", "--syntax=nasm", "-mblock", "--blocksize-x=2", "--blocksize-y=1", "--blocknumber-x=1",
        "--blocknumber-y=1"},
       "   db 0x01,0x00\n"
       "; \xE2\x96\xA0 palette.........: 2 colours, 6-bit VGA DAC\n"
       "   db 0x3f,0x20,0x01\n"
       "   db 0x02,0x04,0x3f\n\n"
       ";===============================\xC2\xB7" "end\xC2\xB7" "of\xC2\xB7" "file\xC2\xB7=================================\n"},
      {{"--palette=rgb", "--pixels", "--syntax=c", "-l", "sprite"},
       "  0x01,0x00,\n"
       "};\n"
       "const size_t sprite_len = 2;\n"
       "/* \xE2\x96\xA0 palette.........: 2 colours, 8-bit RGB */\n"
       "const unsigned char sprite_palette[] = {\n"
       "  0xff,0x80,0x04,\n"
       "  0x08,0x10,0xfc,\n"
       "};\n"
       "const size_t sprite_palette_len = 6;\n\n"
       "/*===============================\xC2\xB7" "end\xC2\xB7" "of\xC2\xB7" "file\xC2\xB7================================= */\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome o = RunTerevox(With(c.args, {gif, dir / "out.asm"}), dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string listing = ReadFile(dir / "out.asm");
    // Keeps the subtraction below from wrapping around on a short listing, which would make substr
    // throw. Only the end is compared, so the heading with its file name plays no part.
    ASSERT_GE(listing.size(), c.tail.size());
    EXPECT_EQ(listing.substr(listing.size() - c.tail.size()), c.tail);
  }
}

TEST(PictureCommandLine, RefusalsNameTheFileAndCreateNothing) {
  ScratchDir dir;
  const std::string bad = dir.Make("hero.pcx", PcxFile(Pattern(8, 200, 16), {.depth = 1, .planes = 4, .rle = false})
                                                   .substr(0, 128 + 16 * 4 + 2));
  const std::string wide = dir.Make("wide.png", PngFile(Pattern(10000, 1, 2), {.depth = 1}));
  const std::string raw = dir.Make("data.bin", "plain bytes");
  const std::string gif = dir.Make("ok.gif", GifFile(Pattern(4, 4, 4)));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"-mblock", bad}, 1, "terevox: '" + bad + "': PCX data ends in row 17 of 200\n"},
      {{"--pixels", bad}, 1, "terevox: '" + bad + "': PCX data ends in row 17 of 200\n"},
      {{"-mblock", wide}, 1, "terevox: '" + wide + "': the picture is 10000 pixels wide, block mode takes at most 9999\n"},
      {{"--palette=vga", raw}, 2,
       "terevox: '" + raw + "' is no picture: --palette takes a PCX, BMP, PNG, GIF or IFF file\nTry 'terevox --help'.\n"},
      {{"--pixels", raw}, 2,
       "terevox: '" + raw + "' is no picture: --pixels takes a PCX, BMP, PNG, GIF or IFF file\nTry 'terevox --help'.\n"},
      {{"--raw", "--palette=rgb", gif}, 2,
       "terevox: --palette needs a picture; --raw takes the input as raw bytes\nTry 'terevox --help'.\n"},
      {{"--palette=cga", gif}, 2, "terevox: invalid palette 'cga' (vga or rgb)\nTry 'terevox --help'.\n"},
      {{"-mblock", "--pixels", gif}, 2,
       "terevox: --pixels is for whole-file mode: block mode on a picture lists its pixels anyway\n"
       "Try 'terevox --help'.\n"},
      // Not a file at all: refused as any listing's input, not as "no picture".
      {{"--pixels", dir.path().string()}, 1, "terevox: cannot read '" + dir.path().string() + "': Is a directory\n"},
      {{"--palette=vga", "/dev/null"}, 1, "terevox: cannot read '/dev/null': not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Outcome o = RunTerevox(With(c.args, {dir / "out.asm"}), dir.path());
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));
  }
  // Whole-file mode lists any file's bytes, a broken picture's too.
  EXPECT_EQ(RunTerevox({bad, dir / "out.asm"}, dir.path()).status, 0);
}

TEST(PictureCommandLine, InfoSaysWhatTerevoxSees) {
  ScratchDir dir;
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"a.pcx", PcxFile(Pattern(320, 200, 256)), {}, 0, "PCX, 320 x 200, 8 bits, 256 colours, MaxSize 320\n"},
      {"b.gif", GifFile(Pattern(3, 2, 2)), {}, 0, "GIF, 3 x 2, 1 bit, 2 colours, MaxSize 3\n"},
      {"c.png", PngFile(Pattern(10000, 1, 2), {.depth = 1}), {}, 0,
       "PNG, 10000 x 1, 1 bit, 2 colours, too wide for block mode (MaxSize at most 9999)\n"},
      {"d.bin", "twelve bytes", {"--maxsize=64"}, 0, "raw, 12 bytes, MaxSize 64\n"},
      {"e.pcx", PcxFile(Pattern(3, 2, 256)), {"--raw"}, 0,
       "raw, " + std::to_string(PcxFile(Pattern(3, 2, 256)).size()) + " bytes, MaxSize 320\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Make(c.name, c.bytes);
    const Outcome o = RunTerevox(With(With(c.options, {"--info"}), {path}), dir.path());
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.out, path + ": " + c.out);
  }
  const Outcome missing = RunTerevox({"--info", dir / "none.png"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "terevox: cannot open '" + dir / "none.png" + "': No such file or directory\n");
  EXPECT_EQ(RunTerevox({"--info", "a", "b"}, dir.path()).status, 2);
  // Not a file: refused as a listing would refuse it, not shown as "raw".
  const Outcome directory = RunTerevox({"--info", dir.path().string()}, dir.path());
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.out, "");
  EXPECT_EQ(directory.err, "terevox: cannot read '" + dir.path().string() + "': Is a directory\n");
  const Outcome device = RunTerevox({"--info", "/dev/null"}, dir.path());
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.err, "terevox: cannot read '/dev/null': not a regular file\n");
}

}  // namespace
}  // namespace terevox
