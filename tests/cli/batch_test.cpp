// The batch command line: the parser on its own, then the real binary for
// exit codes, messages and the files it touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <functional>
#include <sstream>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cli/options.h"
#include "support/run_terevox.h"
#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Checks the command line in two stages: argument lists go through the parser in-process, where
// options and error texts are compared, and then the built binary runs in a scratch directory,
// where exit status, both output streams and the files left behind are compared. Expected listings
// come from Listing, fed with the same options and bytes. The binary's statuses are 0 for success,
// 2 for a command line that is refused before a file is touched, and 1 for a file that can't be
// read or written. Parse takes views, so the argument text has to outlive the call.
ParsedCommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CommandLineParser, OptionsAndOperands) {
  // A row that gives no action expects a conversion; only the help and version rows name another
  // one.
  struct Case {
    std::vector<std::string_view> args;
    std::function<void(const ParsedCommandLine&)> check;
    ParsedCommandLine::Action action = ParsedCommandLine::kConvert;
  };
  // For rows where being accepted is the whole point, such as 16 tiles of 4096 bytes, which end
  // exactly at 65536.
  auto none = [](const ParsedCommandLine&) {};
  std::vector<Case> cases = {
      {{"in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.options.ConvertingMode, MODE_WHOLEFILE);
         EXPECT_EQ(r.options.ConvertingType, TYPE_BYTE);
         const OptionsSettingsRecord& o = r.options.OptionsSettings;
         // Compared as one vector, so that a failure prints all six numbers together.
         EXPECT_EQ(std::vector<int>({o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y,
                                     o.MaxSize}),
                   std::vector<int>({32, 32, 1, 5, 5, 320}));
         EXPECT_EQ(std::vector<int>({r.options.R_BlkInfo, r.options.R_FileSize, r.options.R_Date, r.options.R_FileName,
                                     r.options.R_LabelName}),
                   std::vector<int>({1, 1, 1, 1, 1}));
         EXPECT_EQ(r.options.ASM_LabelName, "");
         EXPECT_EQ(r.input, "in");
         EXPECT_EQ(r.output, "out");
       }},
      {{"-m", "block", "-t", "word", "in", "-"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.options.ConvertingMode, MODE_BLOCK);
         EXPECT_EQ(r.options.ConvertingType, TYPE_WORD);
         // A lone "-" is an operand and not an option; it is kept as it stands, and the binary
         // writes to standard output for it.
         EXPECT_EQ(r.output, "-");
       }},
      {{"-mblock", "--type=dword", "in", "out"},
       [](const ParsedCommandLine& r) {
         // The value may be joined to a short option or follow "=" in a long one; the next row
         // gives a long option its value as a separate argument.
         EXPECT_EQ(r.options.ConvertingMode, MODE_BLOCK);
         EXPECT_EQ(r.options.ConvertingType, TYPE_DWORD);
       }},
      {{"--mode", "whole", "-t", "byte", "in", "out"},
       [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ConvertingMode, MODE_WHOLEFILE); }},
      {{"--blocksize-x=320", "--blocksize-y", "0", "--blockspace=9999", "--blocknumber-x=00007",
        "--blocknumber-y=1", "--maxsize=640", "in", "out"},
       [](const ParsedCommandLine& r) {
         // The limit is on the value and not on the number of digits: 00007 has five digits and
         // reads as 7, while 10000 is refused in the error test. Both 0 and 9999 are accepted.
         const OptionsSettingsRecord& o = r.options.OptionsSettings;
         EXPECT_EQ(std::vector<int>({o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y,
                                     o.MaxSize}),
                   std::vector<int>({320, 0, 9999, 7, 1, 640}));
       }},
      {{"--no-blkinfo", "--no-filesize", "--no-date", "--no-filename", "--no-label", "in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(std::vector<int>({r.options.R_BlkInfo, r.options.R_FileSize, r.options.R_Date, r.options.R_FileName,
                                     r.options.R_LabelName}),
                   std::vector<int>({0, 0, 0, 0, 0}));
       }},
      {{"-l", "logo", "in", "out"}, [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ASM_LabelName, "logo"); }},
      {{"--label=", "in", "out"}, [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ASM_LabelName, ""); }},
      {{"-lTwenty_characters_", "in", "out"},
       [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ASM_LabelName, "Twenty_characters_"); }},
      // A UTF-8 label becomes the code page 437 bytes the label field stores;
      // 20 characters fit although they are 40 UTF-8 bytes.
      {{"--label=\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
        "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
        "in", "out"},
       [](const ParsedCommandLine& r) { EXPECT_EQ(std::string(r.options.ASM_LabelName), std::string(20, '\x84')); }},
      {{"--", "-in", "-"},
       [](const ParsedCommandLine& r) {
         // After "--" a leading dash no longer makes an option, so "-in" is the input, while "-"
         // keeps its meaning as the output.
         EXPECT_EQ(r.input, "-in");
         EXPECT_EQ(r.output, "-");
       }},
      {{"in", "--no-date", "out"}, [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.R_Date, 0); }},
      // The other syntaxes and what goes with them; the defaults leave the
      // classic listing as it is.
      {{"in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.options.ListingSyntax, Syntax::kClassic);
         EXPECT_EQ(std::vector<int>({r.options.CrLf, r.options.TileLabels, r.options.TileTableDD}),
                   std::vector<int>({0, 0, 0}));
         // -1 means that the option was not given, which keeps it apart from an explicit 0.
         EXPECT_EQ(r.options.ListOffset, -1);
         EXPECT_EQ(r.options.ListLength, -1);
       }},
      {{"--syntax=ca65", "--crlf", "in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.options.ListingSyntax, Syntax::kCa65);
         EXPECT_EQ(r.options.CrLf, 1);
       }},
      {{"--syntax", "c", "-m", "block", "--tile-labels", "--tile-table=dd", "in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.options.ListingSyntax, Syntax::kC);
         EXPECT_EQ(r.options.TileLabels, 1);
         // 0 stands for a dw table, the default, and 1 for dd.
         EXPECT_EQ(r.options.TileTableDD, 1);
         EXPECT_EQ(r.options.CStatic, 0);
       }},
      {{"--c-static", "--syntax=c", "in", "out"},
       [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.CStatic, 1); }},
      // 16 blocks of 4 KiB end within 64 KiB; 17 need 32-bit addresses.
      {{"-m", "block", "--tile-labels", "--blocksize-x=64", "--blocksize-y=64", "--blocknumber-x=16",
        "--blocknumber-y=1", "in", "out"},
       none},
      {{"-m", "block", "--tile-labels", "--tile-table=dd", "--blocksize-x=64", "--blocksize-y=64",
        "--blocknumber-x=17", "--blocknumber-y=1", "in", "out"},
       none},
      // A label is checked against the syntax, whichever comes first.
      {{"-l", "_sprites.1", "--syntax=gas", "in", "out"},
       [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ASM_LabelName, "_sprites.1"); }},
      {{"--syntax=nasm", "in", "out"},  // no label: one made from the input's name
       [](const ParsedCommandLine& r) { EXPECT_EQ(r.options.ASM_LabelName, ""); }},
      {{"--jobs=3", "--progress", "in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.jobs, 3);
         EXPECT_TRUE(r.progress);
       }},
      {{"in", "out"},
       [](const ParsedCommandLine& r) {
         EXPECT_EQ(r.jobs, 0);  // the default
         EXPECT_FALSE(r.progress);
       }},
  };
  // Byte counts: decimal, 0x hex, k and M.
  const struct {
    const char* offset;
    const char* length;
    // The values after the suffix is applied: "0x1k" is hex 1 times 1024, "1M" is 1024 times 1024.
    // The last row is the largest value an int64_t holds, once in decimal and once in hex; one
    // more is refused in the error test.
    int64_t start, count;
  } counts[] = {
      {"512", "4096", 512, 4096},
      {"0x200", "0X1000", 512, 4096},
      {"0", "4k", 0, 4096},
      {"0x1k", "1M", 1024, 1 << 20},
      {"0000", "0", 0, 0},
      {"9223372036854775807", "0x7fffffffffffffff", INT64_MAX, INT64_MAX},
  };
  // The cases keep only views of these strings. A deque leaves its elements where they are when it
  // grows at the end; a vector could move them, and views of short strings, whose characters lie
  // inside the string object, would dangle.
  std::deque<std::string> texts;  // the arguments' storage
  for (const auto& c : counts) {
    const std::string& offset = texts.emplace_back(std::string("--offset=") + c.offset);
    const std::string& length = texts.emplace_back(std::string("--length=") + c.length);
    // The row is captured by copy, because the check doesn't run until the loop at the end of the
    // test.
    cases.push_back({{offset, length, "in", "out"}, [c](const ParsedCommandLine& r) {
                       EXPECT_EQ(r.options.ListOffset, c.start);
                       EXPECT_EQ(r.options.ListLength, c.count);
                     }});
  }
  // None of these needs operands, and --help is also taken after them, so the action has to be
  // settled before missing operands are complained about.
  cases.insert(cases.end(), {
      {{"-h"}, none, ParsedCommandLine::kHelp},
      {{"in", "out", "--help"}, none, ParsedCommandLine::kHelp},
      {{"-V"}, none, ParsedCommandLine::kVersion},
      {{"--version"}, none, ParsedCommandLine::kVersion},
  });
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view a : c.args) joined += " " + std::string(a);
    SCOPED_TRACE(joined);
    const ParsedCommandLine r = Parse(c.args);
    // If a command line is refused that should pass, the parser's own message says why.
    EXPECT_EQ(r.action, c.action) << r.error;
    c.check(r);
  }
}

TEST(CommandLineParser, UsageErrorsNameTheProblem) {
  struct Case {
    std::vector<std::string_view> args;
    // Only a part of the message: the check is a search, so a row quotes as much as it needs to
    // tell this error from others.
    const char* error;
  };
  // Some rows sit right at a limit. 9007199254740992 is 2^53, so with the k it becomes 2^63, one
  // more than an int64_t holds, and the overflow shows only after the multiplication. With tiles
  // of 100 bytes, block 655 lies at 65500 and still fits a dw, and block 656 at 65600 is the first
  // that doesn't; the 40 x 17 blocks include it. The label that is too long has 21 letters.
  const Case cases[] = {
      {{}, "missing operand"},
      {{"in"}, "missing OUTPUT operand after 'in'"},
      {{"a", "b", "c"}, "extra operand 'c'"},
      {{"--frobnicate", "a", "b"}, "unrecognized option '--frobnicate'"},
      {{"-x", "a", "b"}, "invalid option -- 'x'"},
      {{"--mode=tile", "a", "b"}, "invalid mode 'tile'"},
      {{"-t", "qword", "a", "b"}, "invalid type 'qword'"},
      {{"--maxsize=10000", "a", "b"}, "invalid value '10000' for --maxsize"},
      {{"--blocksize-x=-1", "a", "b"}, "invalid value '-1' for --blocksize-x"},
      {{"--blockspace=abc", "a", "b"}, "invalid value 'abc' for --blockspace"},
      {{"--blocknumber-y=", "a", "b"}, "invalid value '' for --blocknumber-y"},
      {{"--blocksize-y=+5", "a", "b"}, "invalid value '+5' for --blocksize-y"},
      {{"--jobs=0", "a", "b"}, "invalid value '0' for --jobs (a number 1-64)"},
      {{"--jobs=65", "a", "b"}, "invalid value '65' for --jobs"},
      {{"--jobs=two", "a", "b"}, "invalid value 'two' for --jobs"},
      {{"--blocknumber-x=99999999999999999999", "a", "b"}, "invalid value '99999999999999999999'"},
      {{"--label=abcdefghijklmnopqrstu", "a", "b"}, "longer than 20 characters"},
      {{"--label=a\tb", "a", "b"}, "control character"},
      {{"--label=\xE2\x82\xACuro", "a", "b"}, "has a character that code page 437 lacks"},
      {{"--label=\xFF", "a", "b"}, "has a character that code page 437 lacks"},
      {{"a", "b", "--mode"}, "option '--mode' requires an argument"},
      {{"a", "b", "-m"}, "option requires an argument -- 'm'"},
      {{"--no-date=1", "a", "b"}, "option '--no-date' doesn't allow an argument"},
      {{"--decode", "--radix=8", "a", "b"}, "invalid radix '8'"},
      {{"--decode", "--syntax=tasm", "a", "b"}, "invalid syntax 'tasm' (classic, masm, nasm, gas, ca65 or c)"},
      {{"--decode", "a"}, "missing OUTPUT operand after 'a'"},
      {{"--decode", "-t", "word", "a", "b"}, "option '-t' does not apply to --decode (it takes --syntax and --radix)"},
      {{"--crlf", "--decode", "a", "b"}, "option '--crlf' does not apply to --decode"},
      {{"--syntax=tasm", "a", "b"}, "invalid syntax 'tasm' (classic, masm, nasm, gas, ca65 or c)"},
      {{"--tile-table=dq", "a", "b"}, "invalid tile table 'dq' (dw or dd)"},
      {{"--offset=", "a", "b"}, "invalid value '' for --offset"},
      {{"--offset=-1", "a", "b"}, "invalid value '-1' for --offset"},
      {{"--length=0x", "a", "b"}, "invalid value '0x' for --length"},
      {{"--length=4K", "a", "b"}, "invalid value '4K' for --length"},
      {{"--length=1kM", "a", "b"}, "invalid value '1kM' for --length"},
      {{"--offset=12ab", "a", "b"}, "invalid value '12ab' for --offset"},
      {{"--offset=9223372036854775808", "a", "b"}, "invalid value '9223372036854775808'"},
      {{"--offset=9007199254740992k", "a", "b"}, "invalid value '9007199254740992k'"},
      {{"--label=ax", "--syntax=nasm", "a", "b"}, "label 'ax' is a register or reserved word in nasm"},
      {{"--syntax=c", "-l", "my-data", "a", "b"}, "label 'my-data' is not a name in c: '-' is not allowed"},
      {{"--syntax=ca65", "-l", "\xC3\xA9t\xC3\xA9", "a", "b"}, "label '\xC3\xA9t\xC3\xA9' is not a name in ca65: it may not begin with '\xC3\xA9'"},
      {{"-m", "block", "--offset=5", "a", "b"}, "--offset and --length list a part of the input in whole-file mode only"},
      {{"--length=5", "--mode=block", "a", "b"}, "in whole-file mode only"},
      {{"--tile-labels", "a", "b"}, "--tile-labels names the blocks of block mode"},
      // The table's width alone would change nothing.
      {{"-m", "block", "--tile-table=dd", "a", "b"}, "--tile-table sets the address table of --tile-labels"},
      {{"--tile-table=dw", "a", "b"}, "--tile-table sets the address table of --tile-labels"},
      // 17 blocks of 4 KiB: block 16 lies at 64 KiB, which a dw cannot hold.
      {{"-m", "block", "--tile-labels", "--blocksize-x=64", "--blocksize-y=64", "--blocknumber-x=17",
        "--blocknumber-y=1", "a", "b"},
       "block 16 lies at 65536, past the 64 KiB that --tile-table=dw addresses: use --tile-table=dd"},
      {{"-m", "block", "--tile-labels", "--tile-table=dw", "--blocksize-x=100", "--blocksize-y=1",
        "--blocknumber-x=40", "--blocknumber-y=17", "a", "b"},
       "block 656 lies at 65600"},
      {{"--c-static", "a", "b"}, "--c-static makes the definitions of a C listing static, and --syntax=c is not given"},
      {{"--syntax=nasm", "--c-static", "a", "b"}, "--c-static makes the definitions of a C listing static"},
      {{"--label=align", "--syntax=nasm", "a", "b"}, "label 'align' is a register or reserved word in nasm (reserved by nasm)"},
      {{"--label=__LINE__", "--syntax=c", "a", "b"}, "(reserved by C (for the implementation))"},
      {{"--radix=16", "a", "b"}, "--radix says how --decode reads a listing, and --decode is not given"},
      {{"--info", "--radix=10", "a"}, "--radix says how --decode reads a listing"},
      // A listing states its input's size first: a stream cannot be listed
      // (only --decode reads one).
      {{"-", "b"}, "INPUT must be a file: standard input ('-') cannot be listed"},
      {{"--", "-", "-"}, "INPUT must be a file"},
      {{"--info", "-"}, "INPUT must be a file"},
      {{"--preview=p.png", "-"}, "INPUT must be a file"},
      // A control character in what is quoted back keeps the message on one line.
      {{"--label=abcdefghijklmnopqrstuvwxyz\nq", "a", "b"}, "label 'abcdefghijklmnopqrstuvwxyz?q' is longer"},
      {{"--maxsize=1\n2", "a", "b"}, "invalid value '1?2' for --maxsize"},
      {{"--bogus\r\x1b[2J", "a", "b"}, "unrecognized option '--bogus??[2J'"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view a : c.args) joined += " " + std::string(a);
    SCOPED_TRACE(joined);
    const ParsedCommandLine r = Parse(c.args);
    EXPECT_EQ(r.action, ParsedCommandLine::kUsageError);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    // The binary follows the message with a hint on a line of its own, and
    // UsageErrorsExitTwoAndTouchNoFile splits the two at the first line feed.
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

// The real program.
class BatchBinary : public ::testing::Test {
 protected:
  // Declared first because the two paths below are built from it while the members are
  // initialised.
  ScratchDir dir;
  std::string in = dir / "pic.raw";
  std::string out = dir / "pic.asm";

  // The length matters beyond this line: FileErrorsExitOneNamingTheFileAndTheReason asks for
  // ranges that end just past 50 bytes, and several tests compare the input with Counting(50) to
  // show that it was left alone.
  void SetUp() override { WriteFile(in, Counting(50)); }

  // stdout_path names a file that the program gets as its standard output, such as /dev/full or
  // the input itself; as_nobody runs it as the user nobody, for the permission tests.
  Outcome Run(const std::vector<std::string>& args, const std::string& stdout_path = "", bool as_nobody = false) {
    return RunTerevox(args, dir.path(), stdout_path, as_nobody);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // Takes the names of this one directory, without going into subdirectories.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A directory iterator promises no order, and callers compare two of these lists with ==.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BatchBinary, WritesTheSameListingAsTheScreenProgram) {
  // A name with a blank and a non-ASCII letter: line 3 holds it in code
  // page 437, upper-cased, as the screen program writes it.
  const std::string name = dir / "b\xC3\xA4r pic.raw";
  WriteFile(name, Counting(200));
  const std::vector<std::string> args = {"-m", "block", "-t", "word", "--blocksize-x=3", "--blocksize-y=2",
                                         "--blocknumber-x=2", "--blocknumber-y=3", "--maxsize=16",
                                         "--label=\xC3\xA4pfel", name, out};
  // The arguments given to the binary are parsed here too, so the expected listing follows from
  // the same command line and no second set of options has to be kept in step with it.
  ParsedCommandLine expected_options = ParseCommandLine(std::vector<std::string_view>(args.begin(), args.end()));
  ASSERT_EQ(expected_options.action, ParsedCommandLine::kConvert);
  // The name as the classic listing shows it: the two UTF-8 bytes C3 A4 of the file's real name
  // become the single byte 84.
  const std::string typed = dir / "b\x84r pic.raw";
  const std::string expected = Listing(expected_options.options, Counting(200), typed, {3, 5, 2024});
  // These two look at the expected text itself, since a comparison of two listings that both lack
  // the name or the label would pass. The name is upper-cased, while the label keeps its case and
  // takes WORD from "-t word".
  ASSERT_NE(expected.find("PIC.RAW"), std::string::npos);
  ASSERT_NE(expected.find("\x84pfel LABEL WORD"), std::string::npos);

  Outcome r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(out), expected);

  std::vector<std::string> to_stdout = args;
  // Only the output operand changes. The listing doesn't mention it, so the same expected text
  // serves for standard output.
  to_stdout.back() = "-";
  r = Run(to_stdout);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// True when `name` stands in `text` as a whole name, not as part of one.
bool HasName(const std::string& text, const std::string& name) {
  // The cast is needed because char may be signed, and isalnum is undefined for negative values,
  // which bytes of 0x80 and above would give.
  const auto in_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // A hit inside a longer name doesn't end the search. Looking for "a_0" in "a_01 a_0", the first
  // hit is followed by a digit and is passed over, the second stands at the end of the text and
  // counts.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    if ((at == 0 || !in_name(text[at - 1])) && (at + name.size() == text.size() || !in_name(text[at + name.size()])))
      return true;
  return false;
}

TEST_F(BatchBinary, AwkwardNamesAndAnEmptyInput) {
  // Each name below the scratch directory. The classic listing (code page
  // 437) shows a name without a code page 437 form as its bytes; a UTF-8
  // listing shows it as it is, bytes that are not UTF-8 as "?", and makes
  // the data's name from its bytes as `xxd -i` does.
  struct Case {
    std::string name;     // as given on the command line
    std::string shown;    // classic line 3 before upper-casing (code page 437)
    std::string utf8;     // line 3 of a UTF-8 listing
    std::string derived;  // the data's name there
    std::string content;
  };
  // Long enough to show that neither the remark nor the derived name is cut.
  const std::string n70 = std::string(70, 'n');
  std::filesystem::create_directories(dir / "deep/er/still/deeper");
  // In the derived name each byte that is not an ASCII letter or digit turns into one underscore,
  // so a character counts by its UTF-8 length. In the name with the euro sign, seven follow the
  // "t": two for the accented letter, one for the blank, three for the euro and one for the dot.
  // Upper-casing in the UTF-8 listing touches ASCII letters only, so the accented letters stay as
  // they are.
  const Case cases[] = {
      {"it's \"quoted\" & $HOME.bin", "it's \"quoted\" & $HOME.bin", "IT'S \"QUOTED\" & $HOME.BIN",
       "it_s__quoted_____HOME_bin", Counting(30)},
      {n70 + ".raw", n70 + ".raw", std::string(70, 'N') + ".RAW", n70 + "_raw", Counting(3)},
      {"deep/er/still/deeper/empty.bin", "deep/er/still/deeper/empty.bin", "DEEP/ER/STILL/DEEPER/EMPTY.BIN",
       "deep_er_still_deeper_empty_bin", ""},
      // No code page 437 euro: the bytes as given.
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.bin", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.bin", "\xC3\xA9T\xC3\xA9 \xE2\x82\xAC.BIN",
       "__t_______bin", Counting(1)},
      {"\xC3\xA9t\xC3\xA9.bin", "\x82t\x82.bin", "\xC3\xA9T\xC3\xA9.BIN", "__t___bin", Counting(1)},
      {"\xE6\x97\xA5\xE6\x9C\xAC.bin", "\xE6\x97\xA5\xE6\x9C\xAC.bin", "\xE6\x97\xA5\xE6\x9C\xAC.BIN", "_______bin",
       Counting(2)},
      // A Latin-1 byte beside UTF-8: no name in either encoding.
      {"caf\xE9 \xE6\x97\xA5.bin", "caf\xE9 \xE6\x97\xA5.bin", "CAF? \xE6\x97\xA5.BIN", "caf______bin", Counting(2)},
      // A control character ends no comment, with or without a code page 437 form.
      {"\xE6\x97\xA5\n\xE6\x9C\xAC.bin", "\xE6\x97\xA5?\xE6\x9C\xAC.bin", "\xE6\x97\xA5?\xE6\x9C\xAC.BIN",
       "________bin", Counting(2)},
      {"\xC3\xA9\x1A.bin", "\x82?.bin", "\xC3\xA9?.BIN", "____bin", Counting(2)},
  };
  std::string dir_upper = dir.path().string() + "/";
  // Copied before the loop below upper-cases the other string: the derived name keeps the case of
  // the path. The input is given with its full path, so both the remark and the derived name begin
  // with the directory, and its slashes become underscores in the latter.
  std::string dir_derived = dir_upper;
  for (char& ch : dir_upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (char& ch : dir_derived)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  // How a comment begins and ends in each syntax. In nasm it runs to the end of the line, so
  // nothing closes it.
  struct Form {
    const char* syntax;
    const char* open;
    const char* close;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir / c.name;
    WriteFile(name, c.content);
    const Outcome r = Run({"--type=word", name, out});
    EXPECT_EQ(r.status, 0) << r.err;
    Options o;
    o.type = TYPE_WORD;
    // The command line has remarks and label on unless told otherwise; this helper has to be told,
    // or the expected listing would lack them.
    o.remarks = true;
    o.label = true;
    EXPECT_EQ(ReadFile(out), Listing(o.Record(), c.content, dir / c.shown, {3, 5, 2024}));
    // The classic listing's tile labels take the derived name too.
    const Outcome tiles = Run({"-m", "block", "--blocksize-x=1", "--blocksize-y=1", "--tile-labels", name, "-"});
    ASSERT_EQ(tiles.status, 0) << tiles.err;
    // No label is given, so the first tile is named after the input with "_0" added. That holds
    // for the empty input too. The failure text is cut at 2000 characters to stay readable.
    EXPECT_TRUE(HasName(tiles.out, dir_derived + c.derived + "_0")) << tiles.out.substr(0, 2000);
    for (const Form& f : {Form{"nasm", ";", ""}, Form{"c", "/*", " */"}}) {
      SCOPED_TRACE(f.syntax);
      // Several writers into the file, the single one to standard output.
      const std::vector<std::string> args = {std::string("--syntax=") + f.syntax, "--type=word", "--jobs=4", name};
      std::vector<std::string> to_file = args, to_stdout = args;
      to_file.push_back(out);
      to_stdout.push_back("-");
      ASSERT_EQ(Run(to_file).status, 0);
      const Outcome piped = Run(to_stdout);
      ASSERT_EQ(piped.status, 0);
      const std::string text = ReadFile(out);
      // The bytes must not depend on how the work was shared out or on where the listing goes.
      EXPECT_EQ(piped.out, text);
      std::istringstream lines(text);
      std::string line;
      // Leaves the third line in `line`, the one with the input's name.
      for (int k = 0; k < 3; ++k) std::getline(lines, line);
      // The three bytes before the text are U+25A0 in UTF-8, the square that a classic listing
      // writes as byte FE of code page 437.
      EXPECT_EQ(line, std::string(f.open) + " \xE2\x96\xA0 inputfile.......: " + dir_upper + c.utf8 + f.close);
      EXPECT_TRUE(HasName(text, dir_derived + c.derived)) << text.substr(0, 2000);
    }
  }
}

TEST_F(BatchBinary, HelpAndVersion) {
  for (const char* flag : {"-h", "--help"}) {
    const Outcome r = Run({flag});
    EXPECT_EQ(r.status, 0);
    // Two separate checks: this one ties the binary to the text of the library, the one against
    // help.txt pins the wording and layout, so a change to an option's help has to be made in that
    // file as well.
    EXPECT_EQ(r.out, BatchHelp());
    // The text the option table lays out, column for column.
    EXPECT_EQ(r.out, ReadFile(TEREVOX_SOURCE_DIR "/tests/cli/help.txt"));
    EXPECT_EQ(r.err, "");
  }
  for (const char* flag : {"-V", "--version"}) {
    const Outcome r = Run({flag});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 tests for a prefix only; the version after it is left open.
    EXPECT_EQ(r.out.rfind("terevox ", 0), 0u) << r.out;
  }
}

TEST_F(BatchBinary, UsageErrorsExitTwoAndTouchNoFile) {
  // An output that already exists shows whether a refused command line still truncates it.
  WriteFile(out, "old listing");
  // (No arguments at all start the full-screen program.)
  const std::vector<std::vector<std::string>> cases = {
      {in},
      {in, out, "extra"},
      {"--bogus", in, out},
      {"--maxsize=12345", in, out},
      {"--mode=pixel", in, out},
      {"--type=qword", in, out},
      {"--label=abcdefghijklmnopqrstuvwxyz", in, out},
      {"-", out},
  };
  // Taken after the old listing is written, so the same names are expected after each run.
  const std::vector<std::string> files = Files();
  for (const auto& args : cases) {
    std::string joined;
    for (const std::string& a : args) joined += " " + a;
    SCOPED_TRACE(joined);
    const Outcome r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const size_t first_end = r.err.find('\n');
    // Has to stop the test: npos + 1 wraps round to 0, and the check of the second line would then
    // compare the whole of stderr.
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_EQ(r.err.rfind("terevox: ", 0), 0u) << r.err;
    // The hint is everything after the first line, so additional output fails here.
    EXPECT_EQ(r.err.substr(first_end + 1), "Try 'terevox --help'.\n");
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(ReadFile(out), "old listing");
    EXPECT_EQ(ReadFile(in), Counting(50));
  }
}

TEST_F(BatchBinary, FileErrorsExitOneNamingTheFileAndTheReason) {
  const std::string missing = dir / "missing.bin";
  const std::string sub = dir / "sub";
  const std::string fifo = dir / "fifo";
  const std::string link = dir / "link.asm";
  std::filesystem::create_directory(sub);
  // A plain open for reading blocks on a FIFO that nobody writes to, so a program that did so
  // before looking at the file type would hang here and not report an error.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The output is reached through a link to the input: comparing the names alone would miss that
  // they are one file, and creating the output would destroy the input.
  std::filesystem::create_symlink(in, link);
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the whole line on stderr
  };
  // In these messages "/" binds tighter than "+", so a path is joined first and then put between
  // the quotes without brackets.
  std::vector<Case> cases = {
      {{missing, out}, "terevox: cannot open '" + missing + "': No such file or directory\n"},
      {{sub, out}, "terevox: cannot read '" + sub + "': Is a directory\n"},
      {{fifo, out}, "terevox: cannot read '" + fifo + "': not a regular file\n"},
      {{in, link}, "terevox: '" + in + "' and '" + link + "' are the same file\n"},
      {{in, sub}, "terevox: cannot create '" + sub + "': Is a directory\n"},
      {{in, dir / "no/dir.asm"}, "terevox: cannot create '" + dir / "no/dir.asm" + "': No such file or directory\n"},
      // A line feed in a name shows as "?": the message stays one line.
      {{dir / "new\nline.bin", out}, "terevox: cannot open '" + dir / "new?line.bin" + "': No such file or directory\n"},
      {{in, dir / "no\ndir/x.asm"},
       "terevox: cannot create '" + dir / "no?dir/x.asm" + "': No such file or directory\n"},
  };
  // A part of the input past its end (it has 50 bytes) is refused before the
  // output is touched.
  for (const std::vector<std::string>& range : std::vector<std::vector<std::string>>{
           {"--offset=51"}, {"--offset=10", "--length=41"}, {"--length=0x40"}}) {
    // With 50 bytes of input, offset 51 lies one past the end, 10 + 41 = 51 reaches one byte too
    // far, and 0x40 asks for 64 bytes from the start.
    std::vector<std::string> args = range;
    args.insert(args.end(), {in, out});
    cases.push_back({args, "terevox: cannot list '" + in +
                               "': the part that --offset and --length ask for reaches past its end\n"});
  }
  // /dev/full can be opened, but writing to it fails, which makes this the case where the error
  // comes after the output was opened. It is added only where the device exists.
  if (access("/dev/full", W_OK) == 0)
    cases.push_back({{in, "/dev/full"}, "terevox: error writing '/dev/full': No space left on device\n"});
  // A readable block device is data to the screen's window, but the command
  // line takes regular files only.
  for (const char* dev : {"/dev/loop0", "/dev/vda", "/dev/sda"}) {
    struct stat sb {};
    // Which of these exist and may be read depends on the machine. The first that qualifies is
    // enough, and with none the case is left out.
    if (stat(dev, &sb) == 0 && S_ISBLK(sb.st_mode) && access(dev, R_OK) == 0) {
      cases.push_back({{dev, out}, std::string("terevox: cannot read '") + dev + "': not a regular file\n"});
      break;
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Written afresh so that each case starts from the same output, whatever the one before did.
    WriteFile(out, "old listing");
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(ReadFile(in), Counting(50));
    // Holds for the rows that name this very file as output as well: their input or range is
    // refused before the output is opened.
    EXPECT_EQ(ReadFile(out), "old listing") << "only the named output may change";
  }
  // The output is not created when the input cannot be opened.
  std::filesystem::remove(out);
  EXPECT_EQ(Run({missing, out}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(BatchBinary, PermissionsOfTheUser) {
  // An input the user may not read, an output in a directory the user may
  // not write to.
  chmod(dir.path().c_str(), 0755);
  // The directory can be entered and the ordinary input read by everyone, so that each case fails
  // only for the permission it is about.
  chmod(in.c_str(), 0644);
  const std::string secret = dir / "secret.bin", locked = dir / "locked", open_dir = dir / "open";
  WriteFile(secret, "hidden");
  // Mode 0 doesn't stop root, which is why the runs below are made as nobody.
  chmod(secret.c_str(), 0);
  std::filesystem::create_directory(locked);
  // Others may enter and list this directory, but not create a file in it.
  chmod(locked.c_str(), 0555);
  std::filesystem::create_directory(open_dir);
  // Here nobody could create the output. If it is missing afterwards, the input was tried first.
  chmod(open_dir.c_str(), 0777);
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string not_created;
  };
  const Case cases[] = {
      {{secret, open_dir + "/out.asm"}, "terevox: cannot open '" + secret + "': Permission denied\n",
       open_dir + "/out.asm"},
      {{in, locked + "/out.asm"}, "terevox: cannot create '" + locked + "/out.asm': Permission denied\n",
       locked + "/out.asm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome r = Run(c.args, "", true);
    // Tested before the other expectations, because this status means that the program itself
    // never ran and there is nothing to judge.
    if (r.status == kCannotRunAsNobody) GTEST_SKIP() << "the user nobody cannot run the built binary here";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(c.not_created));
  }
}

TEST_F(BatchBinary, StandardOutputFailures) {
  // The message says "standard output" and not "-", and a failed write there ends with status 1
  // just as it does for a file.
  if (access("/dev/full", W_OK) == 0) {
    const Outcome r = Run({in, "-"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "terevox: error writing standard output: No space left on device\n");
  }
  // A non-blocking pipe whose reader is slow: the whole listing arrives.
  {
    // The listing of this many bytes is larger than a pipe's usual 64 KiB, so the program is sure
    // to meet a full pipe.
    WriteFile(in, Counting(100000));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The flag belongs to the open pipe end and not to the descriptor number, so it survives fork
    // and dup2. A write to the full pipe then fails with EAGAIN, and the program has to wait and
    // go on without losing bytes.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      // This run bypasses RunTerevox, so the fixed date that the expected listing carries is set
      // by hand.
      setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
      execl(TEREVOX_BINARY, TEREVOX_BINARY, in.c_str(), "-", static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit leaves without running the exit handlers and flushing
      // the buffers copied from the test process.
      _exit(127);
    }
    // The parent has to give up its write end, or read would never report the end of the pipe and
    // the loop below would not finish.
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the pipe fill up
    std::string got;
    char chunk[65536];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Comes after the pipe is drained: waiting first would deadlock, with the child unable to
    // finish writing and the parent not reading.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Options o;
    o.remarks = o.label = true;
    EXPECT_EQ(got, Listing(o.Record(), Counting(100000), in, {3, 5, 2024}));
    // Back to the fixture's 50 bytes, which the last part compares with.
    WriteFile(in, Counting(50));
  }
  // Standard output opened on the input itself.
  const Outcome r = Run({in, "-"}, in);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: '" + in + "' and standard output are the same file\n");
  // The check has to come before the first byte is written, since standard output is already open
  // on the input when the program starts.
  EXPECT_EQ(ReadFile(in), Counting(50));
}

}  // namespace
}  // namespace terevox
