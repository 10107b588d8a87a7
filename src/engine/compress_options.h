// The rules between the compression options (--compress, --piece,
// --decompressor) and the rest of a listing's options, for both front ends.
#pragma once

#include <string>

#include "engine/listing_options.h"

namespace terevox {

// The usage error (one line) of options that do not go together, or "".
std::string CompressOptionsProblem(const ListingOptions& options);

}  // namespace terevox
