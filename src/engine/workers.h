// What the listing's parallel writer decides by the output: whether a
// regular file takes mapped windows, pwrite or ordered writes, and how many
// workers pay. The threads themselves (how many the process may use, and
// how one is started) are base/threads.h's, included here for the stages
// that start them.
#pragma once

#include <cstdint>
#include <limits>

#include "base/threads.h"

namespace terevox {

// How workers put their output into a regular file: formatted in shared
// mappings of the file, or formatted in a buffer and then written with
// pwrite (kWritten) or, one range after the other, with write() by the
// worker whose turn it is (kOrdered); kFastest takes whichever was measured
// faster on the file's file system.
enum class ParallelOutput : uint8_t { kFastest, kMapped, kWritten, kOrdered };

// Whether `fd`, a regular file that will grow to `size` bytes (the largest
// value when the size is not known in advance), is best filled through
// mapped windows.
bool MapsBest(int fd, uint64_t size = std::numeric_limits<uint64_t>::max(),
              ParallelOutput how = ParallelOutput::kFastest);

// The way `how` (kFastest: the measured best) puts a listing of `size`
// bytes into `fd`: kMapped, kWritten or kOrdered, never kFastest.
ParallelOutput OutputWay(int fd, uint64_t size, ParallelOutput how = ParallelOutput::kFastest);

// Of at most `jobs` workers, how many a listing of `size` bytes put into
// its file `way` (see OutputWay) is fastest with; 1 is the single ordered
// writer. `jobs` is a ceiling, never a demand.
int PayingWorkers(int jobs, uint64_t size, ParallelOutput way);

}  // namespace terevox
