// The rules between --remap, --remap-format, --remap-nearest and the rest,
// for both front ends.
#pragma once

#include <string>

#include "engine/listing_options.h"

namespace terevox {

// The usage error (one line) of options that do not go together, or "".
std::string RemapOptionsProblem(const ListingOptions& options);

}  // namespace terevox
