// The batch command line: terevox [OPTIONS] INPUT OUTPUT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"

namespace terevox {

struct ParsedCommandLine {
  enum Action { kConvert, kHelp, kVersion, kUsageError };
  Action action = kUsageError;
  // kConvert: the options (the screen's defaults where not given) and the two
  // operands as given; OUTPUT "-" is standard output.
  ListingOptions options;
  std::string input;
  std::string output;
  // kUsageError: the problem, one line without the program name.
  std::string error;
};

// Parses the arguments after the program name. Touches no file.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

extern const char kBatchHelp[];

// Runs the command line; returns the exit status (0 done, 1 file error,
// 2 usage error).
int RunBatch(int argc, char** argv);

}  // namespace terevox
