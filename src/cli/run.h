// The batch command line's run: parses the arguments, then writes the
// listing, the bytes of --decode, the preview or --info, with a progress line
// when asked.
#pragma once

namespace terevox {

// Runs the command line; returns the exit status (0 done, 1 file error,
// 2 usage error).
int RunBatch(int argc, char** argv);

}  // namespace terevox
