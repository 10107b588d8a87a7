// Whether the address table of --tile-labels can hold its addresses.
#pragma once

#include <string>
#include <string_view>

#include "engine/state.h"

namespace terevox {

// Why the block labels' address table cannot be written as the options ask
// (empty when it can): 16-bit entries whose addresses pass 64 KiB would be
// cut short without a word from nasm, and ld and ld65 refuse them.
// --sprite-code's table holds the routines' addresses instead, and
// --unique's the distinct blocks': both are checked by SpriteTableProblem.
std::string TileTableProblem(const ListingOptions& options);

// The same for the table of --sprite-code's routines, whose sizes follow
// from the picture's indices `pixels` (as the listing takes them), and for
// the table of --unique's distinct blocks, whose count does.
std::string SpriteTableProblem(const ListingOptions& options, std::string_view pixels);

}  // namespace terevox
