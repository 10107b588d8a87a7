// Whether the address table of --tile-labels can hold its addresses.
#pragma once

#include <string>

#include "engine/state.h"

namespace terevox {

// Why the block labels' address table cannot be written as the options ask
// (empty when it can): 16-bit entries whose addresses pass 64 KiB would be
// cut short without a word from nasm, and ld and ld65 refuse them.
std::string TileTableProblem(const ListingOptions& options);

}  // namespace terevox
