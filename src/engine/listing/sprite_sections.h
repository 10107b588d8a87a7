// Block mode's compiled sprites (--sprite-code): each block as a near
// routine that draws its opaque pixels at ES:DI, with a comment that gives
// its size and stores, written in the listing's syntax.
#pragma once

#include <string>
#include <string_view>

#include "codegen/x86.h"
#include "engine/listing/sections.h"
#include "engine/listing/values.h"
#include "engine/listing_options.h"
#include "pixels/unique.h"

namespace terevox {

// How a syntax that assembles for the 8086 writes a near routine.
struct CodeSyntax {
  Syntax syntax;
  codegen::Dialect dialect;
  const char* head;         // lines before the first routine, '\n' after each
  const char* label_open;   // after the routine's name
  const char* label_close;  // after the name on a line after its ret; "": no such line
};
inline constexpr std::string_view kCodeIndent = "        ";

// The syntax's form, or nullptr for one that is not an 8086 assembler's.
const CodeSyntax* CodeSyntaxOf(Syntax syntax);
// The head lines, and one line of code, with the listing's line ends
// (before the line when `first`).
std::string CodeHead(const CodeSyntax& syntax, const ValueFormat& values, bool first);
std::string CodeLine(const ValueFormat& values, std::string_view text, bool first);

// Whether the syntax can hold the routines (an assembler's of the 8086).
bool SpriteCodeSyntax(Syntax syntax);

// The frame's remark on what the listing holds for --mask or
// --sprite-code (without its mark), or "" for neither.
std::string SpriteRemark(const ListingOptions& options);

// The routines NAME_0 .. of every block of `grid` over `pixels` (the
// picture's indices; zeros past their end), in order; with `set` (--unique)
// one routine per distinct block, numbered as the distinct blocks are and
// drawn from the block where each first appears.
std::string SpriteCodeText(const ListingOptions& options, const ValueFormat& values, const BlockGeometry& grid,
                           std::string_view pixels, const std::string& name, const pixels::TileSet* set = nullptr);

// The first block whose routine begins more than `limit` bytes after the
// first routine, and where; block -1 when none does. The routines follow
// each other with nothing between them; with --unique only the distinct
// blocks have one, and `block` is a distinct block's number.
struct RoutinePlace {
  int64_t block = -1;
  int64_t at = 0;
};
RoutinePlace FirstRoutinePast(const ListingOptions& options, const BlockGeometry& grid, std::string_view pixels,
                              int64_t limit);

}  // namespace terevox
