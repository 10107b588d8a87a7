// The engine's entry: a whole listing from the listing options, an input and
// an output. No screen, no terminal, so the screen program, the command
// line, the tests and the fuzzer share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "engine/files.h"
#include "engine/format.h"
#include "engine/io.h"
#include "engine/result.h"
#include "engine/state.h"

namespace terevox {

// Writes the whole listing of an input of `length` bytes. `input_name` is the
// name for the input-name line, as typed (code page 437); the line shows it
// with a-z upper-cased, the caller's copy is left alone. Bytes that lie past
// the end of the input (block grids reaching past it, a file that shrank
// after its length was taken) are listed as 0. A run never reports a failed
// write as done; after a failed read what was written stays.
FileResult WriteListing(const ListingOptions& options, ListingInput& input, int64_t length, ListingOutput& output,
                        std::string_view input_name, const ListingDate& date);

// The files of one run.
struct ListingFiles {
  std::string input_path;
  std::string output_path;          // ignored when to_standard_output
  bool to_standard_output = false;  // the process's standard output, left open
  InputRule input_rule = InputRule::kFileOrDevice;
};

// A whole run on named files: opens the input first (so a missing input
// never creates or cuts the output), creates the output, writes, closes.
FileResult ConvertFile(const ListingOptions& options, const ListingFiles& files, std::string_view input_name,
                       const ListingDate& date);

}  // namespace terevox
