// The batch command line's options: terevox [OPTIONS] INPUT OUTPUT, parsed
// into what the run does, and the help text drawn from the same table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decode/decode.h"
#include "engine/option_table.h"
#include "engine/state.h"

namespace terevox {

struct ParsedCommandLine : OptionValues {
  enum Action { kConvert, kDecode, kInfo, kHelp, kVersion, kUsageError, kSaveRecipe, kScreen };
  Action action = kUsageError;
  // kConvert: the options (the screen's defaults where not given) and the two
  // operands as given; OUTPUT "-" is standard output. kScreen: a recipe
  // without operands, whose options the full-screen program starts with.
  // --decode: INPUT is a listing, OUTPUT gets its bytes ("-" standard input
  // and output); --syntax and --radix say how to read it.
  DecodeOptions decoding;
  std::string input;
  std::string output;  // empty: no listing, only the preview
  // The recipes read (@FILE), in order, as named.
  std::vector<std::string> recipes;
  // kUsageError: the problem, one line without the program name.
  std::string error;
};

// Parses the arguments after the program name; an argument @FILE before
// "--" is replaced by the options of the recipe FILE, which it reads.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// --depfile's rule: its target (OUTPUT, or the preview PNG written alone;
// empty for standard output) and what it depends on (INPUT and the recipes).
std::string DepfileTarget(const ParsedCommandLine& r);
std::vector<std::string> DepfilePrerequisites(const ParsedCommandLine& r);

// What --help shows.
std::string BatchHelp();

}  // namespace terevox
