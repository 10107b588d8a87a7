// The batch command line's options: terevox [OPTIONS] INPUT OUTPUT, parsed
// into what the run does, and the help text drawn from the same table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decode/decode.h"
#include "engine/state.h"

namespace terevox {

// The most workers --jobs takes.
inline constexpr int kMaxJobs = 64;

struct ParsedCommandLine {
  enum Action { kConvert, kDecode, kInfo, kHelp, kVersion, kUsageError };
  Action action = kUsageError;
  // kConvert: the options (the screen's defaults where not given) and the two
  // operands as given; OUTPUT "-" is standard output.
  ListingOptions options;
  // --decode: INPUT is a listing, OUTPUT gets its bytes ("-" standard input
  // and output); --syntax and --radix say how to read it.
  bool decode = false;
  DecodeOptions decoding;
  std::string input;
  std::string output;  // empty: no listing, only the preview
  // --preview: a PNG file, or "-"; empty when not asked for.
  std::string preview;
  bool progress = false;  // --progress
  int jobs = 0;           // --jobs; 0: the default
  bool raw = false;       // --raw: a picture file's bytes, not its pixels
  bool info = false;      // --info: INPUT described, nothing written
  // kUsageError: the problem, one line without the program name.
  std::string error;
};

// Parses the arguments after the program name. Touches no file.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// What --help shows.
std::string BatchHelp();

}  // namespace terevox
