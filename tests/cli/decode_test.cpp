// terevox --decode through the real binary: listings of every type and mode
// come back as their bytes; a bad listing is one message with line and
// column, exit 1, and no output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli/options.h"
#include "support/scratch.h"
#include "support/run_terevox.h"

namespace terevox {
namespace {

using namespace testing_support;

// Checks decoding at two levels. The first test calls the parser in-process and looks at the
// fields it fills; the others start the binary through the fixture's Run in a fresh scratch
// directory and compare exit status, stderr and files. The round trips first let the binary write
// a listing, then decode it, so both directions must agree.
TEST(DecodeCommandLine, OptionsSayHowToRead) {
  const ParsedCommandLine plain = ParseCommandLine({"--decode", "in.asm", "-"});
  EXPECT_EQ(plain.action, ParsedCommandLine::kDecode);
  EXPECT_FALSE(plain.decoding.syntax_given);
  EXPECT_FALSE(plain.decoding.radix16);
  const ParsedCommandLine given = ParseCommandLine({"--syntax=ca65", "--radix", "16", "--decode", "-", "out.bin"});
  EXPECT_EQ(given.action, ParsedCommandLine::kDecode);
  EXPECT_TRUE(given.decoding.syntax_given);
  EXPECT_EQ(given.decoding.syntax, Syntax::kCa65);
  EXPECT_TRUE(given.decoding.radix16);
  EXPECT_EQ(given.input, "-");
}

class DecodeBinary : public ::testing::Test {
 protected:
  ScratchDir dir;
  Outcome Run(const std::vector<std::string>& args) { return RunTerevox(args, dir.path()); }
};

TEST_F(DecodeBinary, ListingsComeBackAsTheirBytes) {
  // Each case overwrites listing and back, so after the loop listing holds the last case's output.
  const std::string in = dir / "in.bin", listing = dir / "in.asm", back = dir / "back.bin";
  std::string bytes;
  // The factor 37 is odd, so 256 bytes in a row take all 256 values; k / 256 shifts each later run
  // so that the runs differ. The length 1001 leaves one byte over for words and dwords, hence the
  // 1000 expected below.
  for (int k = 0; k < 1001; ++k) bytes += static_cast<char>(k * 37 + k / 256);
  WriteFile(in, bytes);
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  std::string grid;  // 2 x 2 blocks of 3 x 2 bytes, gap 1, lines of 8
  // Blocks start every 3 + 1 = 4 bytes across and every (2 + 1) * 8 = 24 bytes down; a block's
  // second row lies 8 bytes on.
  for (int start : {0, 4, 24, 28})
    for (int row : {0, 8}) grid += bytes.substr(static_cast<size_t>(start + row), 3);
  const Case cases[] = {
      {{"--type=byte"}, bytes},
      {{"--type=word", "--label=w"}, bytes.substr(0, 1000)},
      {{"--type=dword", "--no-date"}, bytes.substr(0, 1000)},
      {{"--mode=block", "--blocksize-x=3", "--blocksize-y=2", "--blocknumber-x=2", "--blocknumber-y=2",
        "--maxsize=8"},
       grid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    std::vector<std::string> args = c.options;
    args.push_back(in);
    args.push_back(listing);
    ASSERT_EQ(Run(args).status, 0);
    const Outcome r = Run({"--decode", listing, back});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(back), c.expected);
  }
  // Standard input to standard output.
  const std::string piped = dir / "piped.bin";
  // Decodes the listing left by the block case, which must therefore stay last for the comparison
  // with grid to hold.
  const std::string command = std::string(TEREVOX_BINARY) + " --decode - - < '" + listing + "' > '" + piped + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(piped), grid);
}

TEST_F(DecodeBinary, BadListingIsOneMessageAndNoOutput) {
  const std::string bad = dir / "hero.asm", out = dir / "hero.bin";
  WriteFile(bad, "; hero\r\nhero LABEL BYTE\r\n   DB 001h,002h\r\n   DB 0ffh, 300\r\n");
  Outcome r = Run({"--decode", bad, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: '" + bad + "':4:13: value 300 does not fit in DB\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // With an output already there, a failed run must leave its content alone.
  WriteFile(out, "old");
  r = Run({"--decode", "--syntax=nasm", bad, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: '" + bad + "':2:6: 'LABEL' is not nasm syntax\n");
  EXPECT_EQ(ReadFile(out), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file was left";

  r = Run({"--decode", dir / "missing.asm", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: cannot open '" + (dir / "missing.asm") + "': No such file or directory\n");
  // The listing is bad as well, yet the error is about the paths: they are compared before a bad
  // value is reported.
  r = Run({"--decode", bad, bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: '" + bad + "' and '" + bad + "' are the same file\n");
}

}  // namespace
}  // namespace terevox
