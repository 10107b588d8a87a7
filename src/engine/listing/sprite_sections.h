// Block mode's compiled sprites (--sprite-code): each block as a near
// routine that draws its opaque pixels at ES:DI, with a comment that gives
// its size and stores, written in the listing's syntax.
#pragma once

#include <string>
#include <string_view>

#include "engine/listing/sections.h"
#include "engine/listing/values.h"
#include "engine/listing_options.h"

namespace terevox {

// Whether the syntax can hold the routines (an assembler's of the 8086).
bool SpriteCodeSyntax(Syntax syntax);

// The frame's remark on what the listing holds for --mask or
// --sprite-code (without its mark), or "" for neither.
std::string SpriteRemark(const ListingOptions& options);

// The routines NAME_0 .. of every block of `grid` over `pixels` (the
// picture's indices; zeros past their end), in order.
std::string SpriteCodeText(const ListingOptions& options, const ValueFormat& values, const BlockGeometry& grid,
                           std::string_view pixels, const std::string& name);

// The first block whose routine begins more than `limit` bytes after the
// first routine, and where; block -1 when none does. The routines follow
// each other with nothing between them.
struct RoutinePlace {
  int64_t block = -1;
  int64_t at = 0;
};
RoutinePlace FirstRoutinePast(const ListingOptions& options, const BlockGeometry& grid, std::string_view pixels,
                              int64_t limit);

}  // namespace terevox
