// The listing written by several threads at once. Every whole-file line,
// block row and block head has a length known in advance, so the place of
// each part of the listing is known before the first byte: workers read
// their ranges of the input with pread and format them straight into their
// place in a fresh regular file.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/date.h"
#include "engine/format.h"
#include "engine/result.h"
#include "engine/state.h"
#include "engine/workers.h"
#include "engine/writer.h"

namespace terevox {

// Whether the listing's layout is known in advance: whole-file or block
// mode of a file's bytes (no picture, no tile labels), in any syntax.
// Any other listing takes the single ordered writer.
bool ParallelListingFits(const ListingOptions& options, const ListingPicture* picture);

// Writes the whole listing of `in_fd` (`length` bytes) into `out_fd`, a
// fresh, empty regular file, with `jobs` worker threads; byte for byte what
// WriteListing writes, with the same results (a shrunk input is listed with
// zeros and reported). `observer` is asked from the calling thread while the
// workers run. `started` is false when no worker thread could start: then
// nothing was written and the caller takes the single path. A file system
// that fills up under the mapped windows is a write failure (ENOSPC), not
// a SIGBUS.
FileResult ParallelListing(const ListingOptions& options, int in_fd, int64_t length, int out_fd,
                           InputName input_name, const ListingDate& date, int jobs, RunObserver* observer,
                           bool& started, ParallelOutput how = ParallelOutput::kFastest);

}  // namespace terevox
