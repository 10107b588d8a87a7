// The engine's entry: a whole listing from the listing options, an input and
// an output. No screen, no terminal, so the screen program, the command
// line, the tests and the fuzzer share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "engine/files.h"
#include "engine/io.h"
#include "engine/listing/plan.h"
#include "engine/listing/texts.h"
#include "engine/result.h"
#include "engine/safe_write.h"
#include "engine/state.h"
#include "engine/writer.h"

namespace terevox {

// Writes the whole listing of an input of `length` bytes. `input_name` is the
// name for the input-name line (see InputName); the line shows it with a-z
// upper-cased, the caller's copy is left alone. Bytes that lie past
// the end of the input (block grids reaching past it) are listed as 0; so
// are those of an input that ended before `length` (it shrank during the
// run), which is reported as kInputShrank once the listing is written. A
// run never reports a failed write as done; after a failed read what was
// written stays. `observer` (may be null) can stop the run between buffers.
// `picture` (may be null) is the input decoded: see ListingPicture. With
// options.Compress the body is packed first (`packed`, when given, is it
// packed already: see CompressBody).
FileResult WriteListing(const ListingOptions& options, ListingInput& input, int64_t length, ListingOutput& output,
                        InputName input_name, const ListingDate& date, RunObserver* observer = nullptr,
                        const ListingPicture* picture = nullptr, const CompressedBody* packed = nullptr);

// The files of one run.
struct ListingFiles {
  std::string input_path;
  std::string output_path;          // ignored when to_standard_output
  bool to_standard_output = false;  // the process's standard output, left open
  InputRule input_rule = InputRule::kFileOrDevice;
  // A FIFO as output waits for its reader instead of failing with ENXIO.
  bool wait_for_reader = false;
  // Worker threads for a regular output (0: DefaultWorkers(); 1: the single
  // ordered writer).
  int jobs = 0;
};

// A whole run on named files: opens the input first (so a missing input
// never creates or touches the output), refuses a regular output whose file
// system lacks the room before anything is created, writes the listing to
// a temporary file and renames it over the output only when all of it is
// written and closed; outputs that are not regular files are written
// directly. An ending signal during the run removes the temporary file and
// then ends the program with that signal.
FileResult ConvertFile(const ListingOptions& options, const ListingFiles& files, InputName input_name,
                       const ListingDate& date, RunProgress* progress = nullptr,
                       const ListingPicture* picture = nullptr);

}  // namespace terevox
