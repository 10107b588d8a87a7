// The batch command line's run: parses the arguments, then writes the
// listing, the bytes of --decode, the preview or --info, with a progress line
// when asked.
#pragma once

#include <optional>

#include "engine/state.h"

namespace terevox {

// Runs the command line; returns the exit status (0 done, 1 file error,
// 2 usage error). A recipe without operands (terevox @FILE) runs nothing:
// its settings go into `screen` for the full-screen program.
int RunBatch(int argc, char** argv, std::optional<ListingOptions>& screen);

}  // namespace terevox
