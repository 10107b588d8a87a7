// The sprite options on the command line: what each usage error says (and
// that nothing is created), and --decode's refusal of a listing of code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Block mode with two 8 x 8 blocks side by side, which is exactly the 16 x 8 picture the first two
// tests use. The grid itself is valid, so a refusal comes from the options added to it.
const std::vector<std::string> kGrid = {"-mblock",         "--blocksize-x=8",   "--blocksize-y=8", "--blockspace=0",
                                        "--blocknumber-x=2", "--blocknumber-y=1"};

TEST(SpriteCommandLine, UsageErrorsSayWhichOptionIsWrong) {
  ScratchDir dir;
  const std::string picture = dir.Make("hero.png", PngFile(Pattern(16, 8, 16)));
  // One byte for each of 16 x 8 pixels, so the size matches the grid and the only thing wrong with
  // this input is that it is no picture.
  const std::string raw = dir.Make("in.bin", std::string(128, '\x01'));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line on stderr, without "terevox: "
    // Has a default so that a case may leave it out; only the last one, which needs an input that
    // is not a picture, sets it.
    bool raw_input = false;
  };
  // Each case breaks one rule and otherwise gives what the options need, so that an earlier check
  // does not answer first. The invalid --stride, for example, comes with both --transparent and
  // --sprite-code.
  const Case cases[] = {
      {{"--mask"}, "--mask needs --transparent=INDEX, the colour that is see-through"},
      {{"--sprite-code=13h"}, "--sprite-code needs --transparent=INDEX, the colour that is see-through"},
      {{"--transparent=0"}, "--transparent names the see-through colour of --mask or --sprite-code, and neither is given"},
      {{"--transparent=256", "--mask"}, "invalid value '256' for --transparent (a number 0-255)"},
      {{"--transparent=0", "--mask", "--stride=200"}, "--stride sets the screen of --sprite-code, which is not given"},
      {{"--transparent=0", "--sprite-code=13h", "--stride=0"}, "invalid value '0' for --stride (a number 1-65535)"},
      {{"--transparent=0", "--sprite-code=cga"}, "invalid sprite code 'cga' (13h or modex)"},
      {{"--transparent=0", "--sprite-code=13h", "--mask"},
       "--mask and --sprite-code are two ways to draw a sprite: choose one"},
      {{"--transparent=0", "--sprite-code=modex", "--syntax=ca65"},
       "--sprite-code writes 8086 code in classic, masm, nasm or gas syntax, not ca65"},
      {{"--transparent=0", "--sprite-code=13h", "--syntax=c"},
       "--sprite-code writes 8086 code in classic, masm, nasm or gas syntax, not c"},
      {{"--transparent=0", "--sprite-code=13h", "--layout=ega"},
       "--sprite-code draws a picture's pixels as they are: it takes no --layout"},
      {{"--transparent=0", "--sprite-code=13h", "--raw"},
       "--sprite-code draws a picture's pixels; --raw takes the input as raw bytes"},
      {{"--transparent=0", "--sprite-code=13h"}, "--sprite-code draws a picture's pixels, and 'IN' is not a picture",
       true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = kGrid;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string in = c.raw_input ? raw : picture;
    args.push_back(in);
    args.push_back(dir / "out.asm");
    SCOPED_TRACE(c.args.back());
    const Outcome o = RunTerevox(args, dir.path());
    EXPECT_EQ(o.status, 2);
    std::string message = c.message;
    // The input's path is known only at run time, so the table writes 'IN' for it. The 4 counts
    // the two quotes as well, and the replacement puts them back.
    if (const size_t at = message.find("'IN'"); at != std::string::npos) message.replace(at, 4, "'" + in + "'");
    EXPECT_EQ(o.err, "terevox: " + message + "\nTry 'terevox --help'.\n");
    // The cases share one scratch directory, so a file created by any earlier case would show up
    // here too.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));
  }
  // Whole-file mode has no blocks to mask.
  const Outcome whole = RunTerevox({"--transparent=0", "--mask", picture, dir / "out.asm"}, dir.path());
  // This run leaves out kGrid, and with it -mblock, which makes it a whole-file run.
  EXPECT_EQ(whole.status, 2);
  EXPECT_EQ(whole.err, "terevox: --mask works on the blocks of block mode (--mode=block)\nTry 'terevox --help'.\n");
}

TEST(SpriteCommandLine, DecodeSaysAListingOfSpritesHoldsCode) {
  ScratchDir dir;
  const std::string picture = dir.Make("hero.png", PngFile(Pattern(16, 8, 16)));
  // These are the four syntaxes --sprite-code can write; in the others there would be no listing
  // of code to decode.
  for (const char* syntax : {"classic", "masm", "nasm", "gas"}) {
    SCOPED_TRACE(syntax);
    std::vector<std::string> args = kGrid;
    args.insert(args.end(), {"--transparent=0", "--sprite-code=modex", std::string("--syntax=") + syntax, picture,
                             dir / "code.asm"});
    ASSERT_EQ(RunTerevox(args, dir.path()).status, 0);
    const Outcome o = RunTerevox({"--decode", dir / "code.asm", dir / "out.bin"}, dir.path());
    // Exit 1, not 2: the command line is valid and it is the file's content that cannot be
    // decoded.
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("is x86 code: the listing holds the routines of --sprite-code, not data"), std::string::npos)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  }
}

// The routines' table holds their addresses: a dw table whose routines pass
// 64 KiB is refused, naming the first routine past it and --tile-table=dd,
// worked out here from the sizes in the routines' comments.
TEST(SpriteCommandLine, RoutinesPast64KiBNeedADoublewordTable) {
  ScratchDir dir;
  // At about 900 bytes each, 90 routines come to some 81000 bytes. The 65536 limit is crossed near
  // the 73rd, which leaves room for the size of a routine to change somewhat.
  constexpr int kBlocks = 90;  // about 900 bytes a routine of 16 x 16 opaque pixels
  const std::string picture = dir.Make("sheet.png", PngFile(Pattern(16 * kBlocks, 16, 16)));
  // The picture is the same in every run; blocks says how many of its 90 blocks, counted from the
  // left, get a routine.
  const auto run = [&](int blocks, const std::string& table) {
    return RunTerevox({"-mblock", "--blocksize-x=16", "--blocksize-y=16", "--blockspace=0",
                       "--blocknumber-x=" + std::to_string(blocks), "--blocknumber-y=1", "--transparent=255",
                       "--sprite-code=13h", "--syntax=nasm", "--label=sheet", "--tile-table=" + table, picture, dir / "code.asm"},
                      dir.path());
  };
  // A doubleword table has room for addresses past 64 KiB, so this run succeeds with all the
  // blocks and gives the listing from which the sizes are read.
  ASSERT_EQ(run(kBlocks, "dd").status, 0);
  std::ifstream in(dir / "code.asm");
  std::stringstream text;
  text << in.rdbuf();
  const std::string listing = text.str();
  EXPECT_NE(listing.find("sheet_table:"), std::string::npos);
  EXPECT_NE(listing.find(" dd sheet_0,sheet_1,"), std::string::npos);
  // Where each routine begins: the sizes before it.
  std::vector<long> at = {0};
  // Matches the size in each routine's comment. The loop adds them up: sizes of 900 and 910 would
  // give at = 0, 900, 1810, so at[k] is where routine k begins and the last entry is where they
  // all end.
  const std::regex size(": ([0-9]+) bytes, ");
  for (auto m = std::sregex_iterator(listing.begin(), listing.end(), size); m != std::sregex_iterator(); ++m)
    at.push_back(at.back() + std::stol((*m)[1]));
  // One size for each routine and the leading 0. A match elsewhere in the listing, or a missing
  // one, would shift all later addresses.
  ASSERT_EQ(at.size(), static_cast<size_t>(kBlocks) + 1);
  int first_past = 0;
  while (at[first_past] <= 0xFFFF) ++first_past;
  // The entry at kBlocks is the end of the last routine and not the start of one, so it does not
  // count as a routine past the limit.
  ASSERT_LT(first_past, kBlocks) << "the sheet stays within 64 KiB";

  // Takes away the listing of the run with dd, so that the check for the file below speaks of the
  // refused run alone.
  std::filesystem::remove(dir / "code.asm");
  // Blocks count from 0, so first_past + 1 of them end with the very block that begins too far. If
  // that is block 73, this run has 74 blocks and the last run of the test has 73, ending with
  // block 72.
  const Outcome past = run(first_past + 1, "dw");
  // A usage error although it depends on the picture: the remedy is another option,
  // --tile-table=dd.
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "terevox: the routine of block " + std::to_string(first_past) + " lies at " +
                          std::to_string(at[first_past]) +
                          ", past the 64 KiB that --tile-table=dw addresses: use --tile-table=dd\n"
                          "Try 'terevox --help'.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "code.asm"));
  // One routine fewer: the last begins within the words' reach.
  EXPECT_EQ(run(first_past, "dw").status, 0);
}

}  // namespace
}  // namespace terevox
