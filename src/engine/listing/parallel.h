// The listing written by several threads at once. Every section of the
// listing's plan knows its size, so the place of each part of the listing
// is known before the first byte: workers read their ranges of the input
// with pread and format them straight into their place in a fresh regular
// file.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/date.h"
#include "engine/listing/texts.h"
#include "engine/result.h"
#include "engine/state.h"
#include "engine/workers.h"
#include "engine/writer.h"

namespace terevox {

// Whether every section of the listing can be formatted by ranges (the
// tile table cannot yet). Any other listing takes the single ordered writer.
bool ParallelListingFits(const ListingOptions& options, const ListingPicture* picture);

// Writes the whole listing of `in_fd` (`length` bytes) into `out_fd`, a
// fresh, empty regular file, with `jobs` worker threads; byte for byte what
// WriteListing writes, with the same results (a shrunk input is listed with
// zeros and reported). `observer` is asked from the calling thread while the
// workers run. `started` is false when no worker thread could start: then
// nothing was written and the caller takes the single path. A file system
// that fills up under the mapped windows is a write failure (ENOSPC), not
// a SIGBUS. `picture` (may be null) as for WriteListing: where the listing
// lists its indices, the workers read those instead of the file.
FileResult ParallelListing(const ListingOptions& options, int in_fd, int64_t length, int out_fd,
                           InputName input_name, const ListingDate& date, int jobs, RunObserver* observer,
                           bool& started, ParallelOutput how = ParallelOutput::kFastest,
                           const ListingPicture* picture = nullptr);

}  // namespace terevox
