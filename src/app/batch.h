// The batch command line: terevox [OPTIONS] INPUT OUTPUT.
#pragma once

namespace terevox {

// Runs the command line; returns the exit status (0 done, 1 file error,
// 2 usage error).
int RunBatch(int argc, char** argv);

}  // namespace terevox
