// A recipe: the options of a conversion kept in a file, one option a line
// as typed on the command line ("--mode=block", "-m block"), '#' comments
// and blank lines; `terevox @FILE` reads it. Words split as a shell splits
// them: '...' and "..." quote, a backslash takes the next character as it
// is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/option_table.h"

namespace terevox {

struct RecipeWord {
  std::string text;
  int line;  // where the word starts, from 1
};

struct RecipeWords {
  std::vector<RecipeWord> words;
  // A quote left open, a backslash at a line's end: the reason and its line.
  std::string error;
  int error_line = 0;
};

RecipeWords SplitRecipe(std::string_view text);

// The options of `v` that differ from the defaults, long forms, one a line,
// in the order of --help, quoted where the reading needs it; read back they
// set the same values.
std::string RecipeText(const OptionValues& v);

}  // namespace terevox
