// --compress on the command line: the listing assembled by nasm holds
// streams behind their length words that unpack to the input (whole-file
// pieces) or to each block as its layout packs it; --decode gives the
// streams back and --decode --decompress the input; the usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compress/cases.h"
#include "compress/compress.h"
#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Runs the terevox program on files in a scratch directory and checks what it lists, decodes or
// refuses when asked to compress. Assembled turns a set of options and an input into the bytes
// nasm makes of the listing, and Streams cuts those bytes at their length words and unpacks each
// piece with the library's own Unpack, so the results can be compared with the input or with an
// uncompressed listing of the same blocks. The two tests that go through Assembled are skipped
// when the shell cannot run nasm; the other three need only the program itself.
bool HaveNasm() { return std::system("nasm -v >/dev/null 2>&1") == 0; }

// The streams of an assembled listing (at most `most`), each unpacked on
// its own; `listed` is where the last one ends.
std::vector<std::string> Streams(compress::Format f, const std::string& bytes, size_t& listed, size_t most = SIZE_MAX) {
  std::vector<std::string> out;
  // Stays 0 when not even the first stream can be read, so callers compare it with the total size
  // to find out whether anything was left over.
  listed = 0;
  for (size_t i = 0; i + 2 <= bytes.size() && out.size() < most;) {
    // The length word is little-endian and does not count itself: bytes E8 03 give 0x03E8, 1000
    // packed bytes to follow. The casts to uint8_t matter where char is signed, since a byte of
    // 0x80 or more would otherwise widen to a huge size_t.
    const size_t n = static_cast<uint8_t>(bytes[i]) | size_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    if (i + 2 + n > bytes.size()) break;
    std::vector<uint8_t> unpacked;
    // A piece that does not unpack ends the walk like a truncated one, without a failure of its
    // own; it shows up in the caller as too few streams or a short `listed`.
    if (!compress::Unpack(f, reinterpret_cast<const uint8_t*>(bytes.data()) + i + 2, n, unpacked)) break;
    out.emplace_back(unpacked.begin(), unpacked.end());
    i += 2 + n;
    listed = i;
  }
  return out;
}

// Each call writes the same l.asm and l.bin in the directory, so only one assembled listing exists
// on disk at a time. The bytes are returned as a string, which lets a test hold one result while
// it makes the next.
std::string Assembled(const ScratchDir& dir, const std::vector<std::string>& options, const std::string& input) {
  std::vector<std::string> args = {"--syntax=nasm", "--label=sheet"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(input);
  args.push_back(dir / "l.asm");
  const Outcome o = RunTerevox(args, dir.path());
  EXPECT_EQ(o.status, 0) << o.err;
  // With -f bin the output is the bare bytes of the listing, with no object file headers to step
  // over. The quotes keep a path with spaces in one piece for the shell.
  const std::string command = "nasm -f bin -o '" + dir / "l.bin" + "' '" + dir / "l.asm" + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(dir / "l.bin");
}

TEST(CompressCommandLine, WholeFilePiecesUnpackToTheInput) {
  if (!HaveNasm()) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  for (compress::Format f : {compress::Format::kPackBits, compress::Format::kLz4}) {
    for (const auto& c : compress::testing::PackCases()) {
      SCOPED_TRACE(std::string(compress::FormatName(f)) + ": " + c.name);
      const std::string bytes(c.bytes.begin(), c.bytes.end());
      const std::string in = dir.Make("in.bin", bytes);
      const std::string listed =
          Assembled(dir, {"--compress=" + std::string(compress::FormatName(f)), "--piece=1000"}, in);
      size_t used = 0;
      const std::vector<std::string> streams = Streams(f, listed, used);
      // Without this check, trailing bytes that are no stream would go unnoticed, as Streams just
      // stops at them.
      EXPECT_EQ(used, listed.size());
      std::string joined;
      for (size_t k = 0; k < streams.size(); ++k) {
        // Every piece is full but the last: 2500 bytes would give 1000, 1000 and 500.
        EXPECT_EQ(streams[k].size(), std::min<size_t>(1000, bytes.size() - 1000 * k)) << "stream " << k;
        joined += streams[k];
      }
      EXPECT_EQ(joined, bytes);
    }
  }
}

TEST(CompressCommandLine, EachBlockIsAStreamOfItsLaidOutBytes) {
  if (!HaveNasm()) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  Sprite s = Pattern(64, 16, 16);
  // Colour 0 fills the first 24 columns, which is the whole of the leftmost 16-pixel block in each
  // row of blocks and half of the next, so blocks that are all run, mixed and all pattern are
  // packed.
  for (uint32_t y = 0; y < 16; ++y)  // runs as well as changes
    for (uint32_t x = 0; x < 24; ++x) s.pixels[y * 64 + x] = 0;
  const std::string picture = dir.Make("sheet.png", PngFile(s));
  const std::vector<std::string> grid = {"-mblock",           "--blocksize-x=16",  "--blocksize-y=8",
                                         "--blocknumber-x=4", "--blocknumber-y=2", "--blockspace=0",
                                         "--tile-labels"};
  for (const char* layout : {"chunky", "ega", "mode-x", "genesis", "font"}) {
    std::vector<std::string> plain = grid;
    plain.push_back(std::string("--layout=") + layout);
    // A font is one bit a pixel: its picture is two colours.
    Sprite one = s;
    // Masking leaves pixel values 0 and 1 only, which the palette cut to two three-byte entries
    // below still covers.
    for (auto& p : one.pixels) p &= 1;
    one.palette.resize(2 * 3);
    const std::string in = std::string(layout) == "font" ? dir.Make("font.png", PngFile(one)) : picture;
    // The same grid without --compress is the reference: its blocks in layout order, then the tile
    // table.
    const std::string blocks = Assembled(dir, plain, in);
    for (compress::Format f : {compress::Format::kPackBits, compress::Format::kLz4}) {
      SCOPED_TRACE(std::string(layout) + ", " + std::string(compress::FormatName(f)));
      std::vector<std::string> packed = plain;
      packed.push_back("--compress=" + std::string(compress::FormatName(f)));
      const std::string listed = Assembled(dir, packed, in);
      size_t used = 0;
      // The limit of 8 stops at the last block (4 across by 2 down). The table that follows starts
      // with the offset 0, which could be taken for the length word of an empty stream.
      const std::vector<std::string> streams = Streams(f, listed, used, 8);
      ASSERT_EQ(streams.size(), 8u);
      std::string joined;
      for (const std::string& b : streams) {
        // The 16 bytes are eight table entries of one 16-bit word each.
        EXPECT_EQ(b.size(), (blocks.size() - 16) / 8);  // less the tile table
        joined += b;
      }
      // The tile table after the streams points at each one's length word.
      ASSERT_EQ(listed.size(), used + 16);
      EXPECT_EQ(joined, blocks.substr(0, blocks.size() - 16));
      // Offsets count from 0, where nasm's flat binary starts by default. If the first stream
      // packs to 40 bytes, `at` moves to 42, and the second table entry must be 42.
      size_t at = 0;
      for (int k = 0; k < 8; ++k) {
        const size_t table =
            static_cast<uint8_t>(listed[used + 2 * k]) | size_t{static_cast<uint8_t>(listed[used + 2 * k + 1])} << 8;
        EXPECT_EQ(table, at) << "block " << k;
        at += 2 + (static_cast<uint8_t>(listed[at]) | size_t{static_cast<uint8_t>(listed[at + 1])} << 8);
      }
    }
  }
}

TEST(CompressCommandLine, DecodeGivesTheStreamsAndDecompressTheInput) {
  ScratchDir dir;
  const std::vector<uint8_t> v = compress::testing::RandomBytes(5000, 7, 3);
  const std::string bytes(v.begin(), v.end());
  const std::string in = dir.Make("in.bin", bytes);
  for (const char* syntax : {"classic", "masm", "nasm", "gas", "c"}) {
    for (const char* f : {"packbits", "lz4"}) {
      SCOPED_TRACE(std::string(syntax) + ", " + f);
      const std::string format = std::string("--compress=") + f;
      // A 2k piece is 2048 bytes, so 5000 bytes are cut into 2048, 2048 and 904, the three streams
      // expected below.
      ASSERT_EQ(RunTerevox({"--syntax=" + std::string(syntax), format, "--piece=2k", in, dir / "l.txt"}, dir.path())
                    .status,
                0);
      ASSERT_EQ(RunTerevox({"--decode", dir / "l.txt", dir / "packed.bin"}, dir.path()).status, 0);
      size_t used = 0;
      // Plain --decode leaves the length words in place, so Streams can walk its output as it does
      // an assembled listing.
      const std::string packed = ReadFile(dir / "packed.bin");
      EXPECT_EQ(Streams(*compress::FormatOf(f), packed, used).size(), 3u);
      EXPECT_EQ(used, packed.size());
      const Outcome unpacked = RunTerevox({"--decode", "--decompress", format, dir / "l.txt", "-"}, dir.path());
      EXPECT_EQ(unpacked.status, 0) << unpacked.err;
      EXPECT_EQ(unpacked.out, bytes);
    }
  }
  // The streams read as the other format are not streams.
  ASSERT_EQ(RunTerevox({"--compress=lz4", in, dir / "l.txt"}, dir.path()).status, 0);
  const Outcome wrong =
      RunTerevox({"--decode", "--decompress", "--compress=packbits", dir / "l.txt", dir / "x"}, dir.path());
  // Data that does not unpack exits with 1, unlike the usage errors, which exit with 2, and the
  // output file must not be left behind.
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("is not packbits streams"), std::string::npos) << wrong.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(CompressCommandLine, AStreamLongerThanItsInputIsListedAndSaysSo) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", "\x01\x02\x03");
  const Outcome o = RunTerevox({"--compress=packbits", in, "-"}, dir.path());
  EXPECT_EQ(o.status, 0);
  // PackBits stores three differing bytes as one control byte and the three literals, hence 4 of
  // 3; the two bytes of the length word are not in that count.
  EXPECT_NE(o.out.find("4 of 3 bytes, the length word first; longer than unpacked (as asked)"), std::string::npos)
      << o.out;
  // Fifty equal bytes pack to far fewer, so the remark must be absent here.
  const Outcome fits = RunTerevox({"--compress=packbits", dir.Make("run.bin", std::string(50, 'a')), "-"}, dir.path());
  EXPECT_EQ(fits.out.find("longer"), std::string::npos);
}

TEST(CompressCommandLine, UsageErrorsSayWhatGoesWithWhat) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", std::string(64, '\x01'));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line on stderr, without "terevox: "
  };
  // Values sit at the edges where they can: 0 and 64k (65536) fall just outside 1-65535, and 9999
  // by 7 makes 69993 bytes, over the segment limit. The 1k pieces are valid sizes, so those rows
  // are refused for the mode alone.
  const Case cases[] = {
      {{"--compress=zip"}, "invalid compression 'zip' (packbits or lz4)"},
      {{"--compress=lz4", "--piece=0"}, "invalid value '0' for --piece (a byte count 1-65535)"},
      {{"--compress=lz4", "--piece=64k"}, "invalid value '64k' for --piece (a byte count 1-65535)"},
      {{"--piece=1k"}, "--piece cuts whole-file mode's input for --compress (each block is a stream of its own)"},
      {{"-mblock", "--compress=lz4", "--piece=1k"},
       "--piece cuts whole-file mode's input for --compress (each block is a stream of its own)"},
      {{"--decompressor"}, "--decompressor unpacks the streams of --compress, which is not given"},
      {{"--compress=lz4", "--decompressor", "--syntax=ca65"},
       "--decompressor writes 8086 code or C, and ca65 assembles for the 6502"},
      {{"--compress=lz4", "-tword"}, "--compress lists its streams as bytes: --type=word and dword do not apply"},
      {{"-mblock", "--compress=packbits", "--blocksize-x=9999", "--blocksize-y=7", "--maxsize=9999"},
       "a block of 69993 bytes does not fit one 8086 segment unpacked: --compress takes blocks of at most 65535"},
      {{"--decompress"}, "--decompress unpacks what --decode gives back, and --decode is not given"},
      {{"--decode", "--decompress"}, "--decompress needs --compress=packbits|lz4: the format of the streams"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(in);
    args.push_back(dir / "out.asm");
    SCOPED_TRACE(c.args.back());
    const Outcome o = RunTerevox(args, dir.path());
    EXPECT_EQ(o.status, 2);
    // The whole of stderr is compared, so a second message or a warning beside the expected one
    // fails the case too.
    EXPECT_EQ(o.err, "terevox: " + c.message + "\nTry 'terevox --help'.\n");
    // A refused command line must leave no output file, which also keeps out.asm absent for the
    // next case.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));
  }
  // C keeps a larger block in one array.
  EXPECT_EQ(RunTerevox({"-mblock", "--compress=packbits", "--blocksize-x=9999", "--blocksize-y=7", "--maxsize=9999",
                        "--blocknumber-x=1", "--blocknumber-y=1", "--syntax=c", in, dir / "out.c"},
                       dir.path())
                .status,
            0);
}

}  // namespace
}  // namespace terevox
