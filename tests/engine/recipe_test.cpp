// Recipes split as a shell splits words, the options written back only where
// they differ from the defaults, and the escaping of a dependency file.
#include <gtest/gtest.h>

#include "engine/depfile.h"
#include "engine/recipe.h"

namespace terevox {
namespace {

// Table-driven checks of the recipe and dependency-file text code, with no file read or written.
// SplitRecipe turns recipe text into words with line numbers, or into an error with its line.
// RecipeText goes the other way, from option values to recipe text. MakeEscaped and DepfileText
// cover the make rule that names an output and its inputs.
TEST(RecipeWords, SplitAsAShellSplitsThem) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, int>> words;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n  \t\n", {}},
      {"--mode=block\n-t word\n", {{"--mode=block", 1}, {"-t", 2}, {"word", 2}}},
      {"# a comment\n\n--crlf  # after an option\n", {{"--crlf", 3}}},
      {"--label=a#b", {{"--label=a#b", 1}}},  // '#' inside a word is no comment
      {"--label=\"two words\"", {{"--label=two words", 1}}},
      {"--label='it''s'", {{"--label=its", 1}}},
      {"--preview='a \"b\" \\c'", {{"--preview=a \"b\" \\c", 1}}},
      {"--preview=\"q\\\"\\\\\\n\"", {{"--preview=q\"\\\\n", 1}}},
      {"--preview=a\\ b\\#", {{"--preview=a b#", 1}}},
      {"--preview=\"two\nlines\"\n--crlf", {{"--preview=two\nlines", 1}, {"--crlf", 3}}},
      {"--crlf\r\n--raw\r\n", {{"--crlf", 1}, {"--raw", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RecipeWords r = SplitRecipe(c.text);
    EXPECT_EQ(r.error, "");
    std::vector<std::pair<std::string, int>> got;
    // Flattened to pairs so that one comparison covers number, order, text and line of the words.
    for (const RecipeWord& w : r.words) got.emplace_back(w.text, w.line);
    EXPECT_EQ(got, c.words);
  }
}

TEST(RecipeWords, UnclosedQuotesAndLoneBackslashesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
    int line;
  };
  const Case cases[] = {
      {"--crlf\n--label=\"open\n\n", "the double quote is not closed", 2},
      {"\n\n--label='open", "the single quote is not closed", 3},
      {"--crlf\n--label=a\\\n--raw", "a backslash ends the line (an option is one line)", 2},
      {"--label=a\\", "a backslash ends the line (an option is one line)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RecipeWords r = SplitRecipe(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.error_line, c.line);
  }
}

TEST(RecipeText, OnlyWhatDiffersFromTheDefaultsInTheOrderOfHelp) {
  OptionValues v = OptionValues::Defaults();
  EXPECT_EQ(RecipeText(v), "");
  v.options.ConvertingType = TYPE_WORD;
  v.options.ConvertingMode = MODE_BLOCK;
  v.options.OptionsSettings.BlockSize_X = 32;  // the default: not written
  v.options.OptionsSettings.MaxSize = 640;
  v.options.R_Date = 0;
  v.options.ListingSyntax = Syntax::kNasm;  // as the screen's panel sets it
  v.options.TileLabels = 1;
  v.options.ListOffset = 0;  // given, though 0: the value is "given"
  v.jobs = 3;
  v.preview = "my grid.png";
  v.depfile = "x.d";  // never in a recipe
  v.save_recipe = "x.tvx";
  v.options.ASM_LabelName = "\x84pfel";
  // The order is fixed by the writer: type was set before mode, yet mode comes first. Byte 0x84,
  // a-umlaut in code page 437, becomes UTF-8 C3 A4, and the value with a blank is quoted so that
  // it splits back into one word.
  EXPECT_EQ(RecipeText(v),
            "--mode=block\n--type=word\n--maxsize=640\n--label=\xC3\xA4pfel\n--no-date\n--preview=\"my grid.png\"\n"
            "--syntax=nasm\n--tile-labels\n--offset=0\n--jobs=3\n");
}

TEST(Depfile, NamesEscapedAsGccEscapesThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain.asm", "plain.asm"},
      {"a b", "a\\ b"},
      {"tab\there", "tab\\\there"},
      {"c:\\dir\\x", "c:\\dir\\x"},  // a backslash elsewhere stays single
      {"end\\ x", "end\\\\\\ x"},    // backslashes before a blank doubled
      {"cost$5", "cost$$5"},
      {"#1", "\\#1"},
  };
  for (const auto& [name, escaped] : cases) EXPECT_EQ(MakeEscaped(name), escaped) << name;
  EXPECT_EQ(DepfileText("out put.asm", {"in.png", "r.tvx"}), "out\\ put.asm: in.png r.tvx\n");
  EXPECT_EQ(DepfileText("out.asm", {}), "out.asm:\n");
  // A line break, LF or CR, in either the target or an input gives no text at all instead of a
  // broken rule.
  EXPECT_EQ(DepfileText("out.asm", {"in\nput"}), std::nullopt);
  EXPECT_EQ(DepfileText("o\rut", {"in"}), std::nullopt);
}

}  // namespace
}  // namespace terevox
