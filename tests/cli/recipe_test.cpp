// Recipes (@FILE, --save-recipe), shortened long options and --depfile:
// the parser on its own, then the binary for the files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "cli/options.h"
#include "engine/listing/syntax.h"
#include "support/listing.h"
#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Exercises the parser alone, with no process started. The views borrow the strings of args, so a
// list written in braces at the call lives long enough for the parse itself.
ParsedCommandLine Parse(const std::vector<std::string>& args) {
  return ParseCommandLine(std::vector<std::string_view>(args.begin(), args.end()));
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. SetUp creates
// only the input; out and recipe are just paths until a test or a run writes them.
class Recipes : public ::testing::Test {
 protected:
  // Must stay the first member: the three paths below are initialised from it, and members are
  // initialised in the order they are declared.
  ScratchDir dir;
  std::string in = dir / "pic.raw";
  std::string out = dir / "pic.asm";
  std::string recipe = dir / "r.tvx";
  void SetUp() override { WriteFile(in, Counting(700)); }
  Outcome Run(const std::vector<std::string>& args) { return RunTerevox(args, dir.path()); }
};

TEST_F(Recipes, OptionsAfterARecipeOverrideIt) {
  // One text mixes the forms a recipe may take: a comment line, an empty line, a value after "="
  // and one after a space, quotes around a space, and a comment behind an option.
  WriteFile(recipe, "# tiles\n--mode=block\n-t word\n\n--label \"my data\"  # spaces quoted\n--no-date\n");
  // Settings apply from left to right, the recipe's at the place where it stands. Here word comes
  // from the recipe first and dword replaces it.
  ParsedCommandLine r = Parse({"@" + recipe, "-t", "dword", "in", "out"});
  ASSERT_EQ(r.action, ParsedCommandLine::kConvert) << r.error;
  EXPECT_EQ(r.options.ConvertingMode, MODE_BLOCK);
  EXPECT_EQ(r.options.ConvertingType, TYPE_DWORD);
  EXPECT_EQ(r.options.ASM_LabelName, "my data");
  EXPECT_EQ(r.options.R_Date, 0);
  // The path is recorded without its "@". The depfile test below expects this same path among the
  // prerequisites.
  EXPECT_EQ(r.recipes, std::vector<std::string>{recipe});
  // Anywhere among the arguments, and before it the recipe wins.
  r = Parse({"in", "-t", "dword", "@" + recipe, "out"});
  EXPECT_EQ(r.options.ConvertingType, TYPE_WORD);
  EXPECT_EQ(r.input, "in");
  // After "--" it is an operand.
  r = Parse({"in", "--", "@" + recipe});
  EXPECT_EQ(r.output, "@" + recipe);
  EXPECT_TRUE(r.recipes.empty());
  // Without operands: the full-screen program with its settings.
  r = Parse({"@" + recipe});
  EXPECT_EQ(r.action, ParsedCommandLine::kScreen);
  EXPECT_EQ(r.options.ConvertingMode, MODE_BLOCK);
}

TEST_F(Recipes, ErrorsNameTheFileAndTheLine) {
  struct Case {
    std::string text;
    std::string error;  // after the recipe's name
  };
  const Case cases[] = {
      {"--mode=block\n\n--type=nibble\n", ":3: invalid type 'nibble' (byte, word or dword)"},
      {"--crlf\n--frob\n", ":2: unrecognized option '--frob'"},
      {"--bl=3\n", ":1: option '--bl' is ambiguous; possibilities: '--blocksize-x' '--blocksize-y' '--blockspace' "
                   "'--blocknumber-x' '--blocknumber-y'"},
      // A value comes from its own line, never from the next.
      {"--mode\nblock\n", ":1: option '--mode' requires an argument"},
      {"-t\n--crlf\n", ":1: option requires an argument -- 't'"},
      {"--crlf=1\n", ":1: option '--crlf' doesn't allow an argument"},
      {"# c\nin.raw\n", ":2: a recipe holds options only, not 'in.raw'"},
      {"--\n", ":1: a recipe holds options only, not '--'"},
      {"@other.tvx\n", ":1: a recipe holds options only, not '@other.tvx'"},
      {"--crlf\n--label='open\n", ":2: the single quote is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(recipe, c.text);
    const ParsedCommandLine r = Parse({"@" + recipe, "in", "out"});
    EXPECT_EQ(r.action, ParsedCommandLine::kUsageError);
    EXPECT_EQ(r.error, recipe + c.error);
  }
  // "/" binds tighter than "+", so this is "@" followed by the whole path. No line number is
  // expected in these messages, as no line was reached.
  ParsedCommandLine r = Parse({"@" + dir / "missing.tvx", "in", "out"});
  EXPECT_EQ(r.error, "cannot read recipe '" + dir / "missing.tvx" + "': No such file or directory");
  // On Linux a directory can be opened for reading and fails only when it is read, so checking the
  // open alone would not give this message.
  r = Parse({"@" + dir.path().string(), "in", "out"});
  EXPECT_EQ(r.error, "cannot read recipe '" + dir.path().string() + "': Is a directory");
  r = Parse({"@", "in", "out"});
  EXPECT_EQ(r.error, "'@' needs a recipe's file name");
}

TEST(ShortenedOptions, AnyBeginningThatOnlyOneOptionHas) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {{"--sy=nasm", "in", "out"}, ""},
      {{"--ty", "word", "in", "out"}, ""},
      {{"--no-d", "in", "out"}, ""},
      {{"--blocksize-x=8", "in", "out"}, ""},  // a whole name that others begin with is no abbreviation
      {{"--b=1", "in", "out"},
       "option '--b' is ambiguous; possibilities: '--blocksize-x' '--blocksize-y' '--blockspace' "
       "'--blocknumber-x' '--blocknumber-y' '--bpp' '--bit-order'"},
      {{"--no", "in", "out"},
       "option '--no' is ambiguous; possibilities: '--no-blkinfo' '--no-filesize' '--no-date' '--no-filename' "
       "'--no-label'"},
      {{"--p", "in", "out"},
       "option '--p' is ambiguous; possibilities: '--preview' '--palette' '--pixels' '--piece' '--progress'"},
      {{"--sy", "nasm", "in", "out"}, ""},
      {{"--ty"}, "option '--type' requires an argument"},  // named in full
      {{"--cr=1", "in", "out"}, "option '--crlf' doesn't allow an argument"},
      {{"--mo=cube", "in", "out"}, "invalid mode 'cube' (whole or block)"},
      {{"--=x", "in", "out"}, "unrecognized option '--=x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The loop compares error texts only, and an accepted command line has an empty one. Whether a
    // shortened name reached the right option is checked after the loop.
    const ParsedCommandLine r = Parse(c.args);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_EQ(Parse({"--sy=nasm", "in", "out"}).options.ListingSyntax, Syntax::kNasm);
  EXPECT_EQ(Parse({"--no-d", "in", "out"}).options.R_Date, 0);
  EXPECT_EQ(Parse({"--he"}).action, ParsedCommandLine::kHelp);
}

TEST_F(Recipes, SaveRecipeAndDepfileUsageErrors) {
  // Each pair holds the arguments and the parser's whole message. The "terevox: " in front and the
  // hint to --help are added by the binary, so they do not appear here.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--save-recipe=r.tvx", "in"}, "--save-recipe writes the options and takes no operand ('in')"},
      {{"--save-recipe="}, "option '--save-recipe' needs a file name"},
      {{"--tile-table=dd", "--save-recipe=r.tvx"},
       "--tile-table sets the address table of --tile-labels, which is not given"},
      {{"--depfile=d", "in", "-"}, "--depfile needs an output file to name: standard output ('-') is none"},
      {{"--depfile=d", "--preview=-", "in"}, "--depfile needs an output file to name: standard output ('-') is none"},
      {{"--depfile=d", "--info", "in"}, "--depfile names what a run writes, and --info writes nothing"},
      {{"--depfile=d", "in\nput", "out"}, "--depfile cannot name a file whose name holds a line end"},
      {{"--depfile=", "in", "out"}, "option '--depfile' needs a file name"},
      {{"--depfile=d", "--mode=block"}, "missing operand: INPUT and OUTPUT"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(Parse(args).error, error);
  }
  // Saving is an action of its own that needs no operands. The last case above gives --mode=block
  // without operands too, but with --depfile, and there they are missing.
  EXPECT_EQ(Parse({"--mode=block", "--save-recipe=r.tvx"}).action, ParsedCommandLine::kSaveRecipe);
}

// A recipe saved from a set of options and read back lists byte for byte
// what the options list, in every syntax.
TEST_F(Recipes, ASavedRecipeReadBackListsTheSame) {
  // The labels test the quoting: one has a space and a two-byte UTF-8 letter, another has both
  // kinds of quote, so wrapping it in either kind is not enough. In "\xA4pfel" the escape ends at
  // "p"; a letter from a to f there would be read as part of the number.
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"-t", "word", "--no-date", "--label=data"},
      {"--mode=block", "--blocksize-x=8", "--blocksize-y=4", "--blocknumber-x=3", "--blocknumber-y=2",
       "--blockspace=0", "--maxsize=64", "--tile-labels", "--tile-table=dd"},
      {"-tdword", "--offset=0x10", "--length=0x100", "--crlf", "--no-filename", "--no-filesize"},
      {"--label=\xC3\xA4pfel tart", "--no-blkinfo", "--no-label", "--jobs=2"},
      {"--label=it's \"q\"", "--length=100"},
  };
  // The sprite options, on a picture.
  const std::string picture = dir.Make("hero.png", PngFile(Pattern(16, 8, 16)));
  // Two blocks of 8 x 8 side by side cover the 16 x 8 picture exactly.
  const std::vector<std::string> grid = {"--mode=block", "--blocksize-x=8", "--blocksize-y=8", "--blocknumber-x=2",
                                         "--blocknumber-y=1", "--blockspace=0"};
  // Takes the set by value, so it can put the grid in front and return the changed copy.
  const auto with_grid = [&](std::vector<std::string> set) {
    set.insert(set.begin(), grid.begin(), grid.end());
    return set;
  };
  const std::vector<std::vector<std::string>> sprite_sets = {
      with_grid({"--transparent=3", "--mask", "--tile-labels"}),
      with_grid({"--transparent=0", "--sprite-code=modex", "--stride=96", "--tile-table=dd"}),
      with_grid({"--transparent=5", "--sprite-code=13h"}),
  };
  for (int s = 0; s < kSyntaxCount; ++s) {
    const std::string syntax = std::string("--syntax=") + SyntaxOf(static_cast<Syntax>(s)).name;
    // One index runs over both lists. With six option sets, k = 0 to 5 picks from option_sets and
    // k = 6 to 8 picks sprite_sets 0 to 2.
    for (size_t k = 0; k < option_sets.size() + sprite_sets.size(); ++k) {
      const bool sprites = k >= option_sets.size();
      // Hides the fixture's in on purpose: the sprite sets need a picture, the others take the raw
      // bytes.
      const std::string& in = sprites ? picture : this->in;
      std::vector<std::string> options = sprites ? sprite_sets[k - option_sets.size()] : option_sets[k];
      // Syntax 0 is run without --syntax, so recipes that do not mention a syntax are covered as
      // well.
      if (s != 0) options.push_back(syntax);
      SCOPED_TRACE(testing::PrintToString(options));
      // Asks the parser first whether this syntax takes the set at all; --sprite-code, for one, is
      // refused with ca65 and c. The words "in" and "out" only fill the operands' places and are
      // not the fixture's paths.
      if (Parse([&] { auto a = options; a.insert(a.end(), {"in", "out"}); return a; }()).action !=
          ParsedCommandLine::kConvert)
        continue;  // a label that this syntax keeps for itself
      std::vector<std::string> direct = options;
      direct.insert(direct.end(), {in, out});
      ASSERT_EQ(Run(direct).status, 0);
      // Kept in memory because the second run writes to the same path. With input and output named
      // alike in both runs, a file name in the listing cannot make them differ.
      const std::string expected = ReadFile(out);
      std::vector<std::string> save = options;
      save.push_back("--save-recipe=" + recipe);
      const Outcome saved = Run(save);
      ASSERT_EQ(saved.status, 0) << saved.err;
      EXPECT_EQ(saved.out + saved.err, "");
      // Without this, a second run that wrote nothing would be compared with the first run's
      // listing and pass.
      std::filesystem::remove(out);
      const Outcome again = Run({"@" + recipe, in, out});
      ASSERT_EQ(again.status, 0) << again.err << ReadFile(recipe);
      EXPECT_EQ(ReadFile(out), expected) << ReadFile(recipe);
    }
  }
}

TEST_F(Recipes, DepfileAfterASuccessfulRunOnly) {
  // A space separates names in a makefile and "#" begins a comment, so this name is usable there
  // only when both are escaped.
  const std::string spaced = dir / "in put#1.raw";
  WriteFile(spaced, Counting(10));
  WriteFile(recipe, "--type=word\n");
  const std::string dep = dir / "pic.d";
  Outcome r = Run({"--depfile=" + dep, "@" + recipe, spaced, out});
  ASSERT_EQ(r.status, 0) << r.err;
  auto escaped = [](std::string s) {
    std::string e;
    for (char c : s) e += c == ' ' ? "\\ " : c == '#' ? "\\#" : std::string(1, c);
    return e;
  };
  // The rule is the output, a colon, the input and then the recipe, since a change to either
  // should rebuild the listing. Only the input is escaped here, so the scratch directory's own
  // path must hold no space or "#".
  EXPECT_EQ(ReadFile(dep), out + ": " + escaped(spaced) + " " + recipe + "\n");
  // A failed run writes none and leaves the old one as it was.
  WriteFile(dep, "old\n");
  r = Run({"--depfile=" + dep, dir / "missing.raw", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(dep), "old\n");
  // --decode names the listing it reads; a preview alone is the target.
  r = Run({"--decode", "--depfile=" + dep, out, dir / "back.bin"});
  // The listing decoded here is the first run's. The failed run in between named the same output,
  // so this also needs that run to have left it in place.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dep), dir / "back.bin" + ": " + out + "\n");
  // A depfile that cannot be written is an error after the run.
  r = Run({"--depfile=" + dir / "no/dir/x.d", in, out});
  // Exit 1 is a failure while running; usage errors exit with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "terevox: cannot create '" + dir / "no/dir/x.d" + "': No such file or directory\n");
}

TEST_F(Recipes, SaveRecipeReplacesTheFileWhole) {
  WriteFile(recipe, "old\n");
  const Outcome r = Run({"--mode=block", "--sy=ca65", "--save-recipe=" + recipe});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the options given are written, one to a line and under their full names: --sy comes back
  // as --syntax. Nothing of the old text remains.
  EXPECT_EQ(ReadFile(recipe), "--mode=block\n--syntax=ca65\n");
  // The directory no/dir does not exist, and saving a recipe is not expected to create it.
  const Outcome bad = Run({"--mode=block", "--save-recipe=" + dir / "no/dir/r.tvx"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "terevox: cannot create '" + dir / "no/dir/r.tvx" + "': No such file or directory\n");
}

}  // namespace
}  // namespace terevox
