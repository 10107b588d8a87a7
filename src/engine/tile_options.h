// The rules between the tile set and map options (--unique, --tilemap,
// --tile-base, --map-entry, --flip-bits) and the rest, for both front ends.
#pragma once

#include <string>

#include "engine/listing_options.h"

namespace terevox {

// The usage error (one line) of options that do not go together, or "".
std::string TileOptionsProblem(const ListingOptions& options);

}  // namespace terevox
