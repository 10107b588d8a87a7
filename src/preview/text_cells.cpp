#include "preview/text_cells.h"

#include "preview/view.h"

namespace terevox::preview {

namespace {

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// How far `c` is from the text colour it is shown in, as a foreground or a
// background.
int FrontError(Rgb c) { return Distance(c, TextColours()[Nearest16(c)]); }
int BackError(Rgb c) { return Distance(c, TextColours()[Nearest8(c)]); }

}  // namespace

TextHalfBlock NearestTextHalfBlock(Rgb top, Rgb bottom) {
  TextHalfBlock best{kUpperHalfBlock, top, bottom};
  int error = FrontError(top) + BackError(bottom);
  // Ties keep the upper half block, as every depth draws it.
  const struct {
    TextHalfBlock cell;
    int error;
  } kOthers[] = {
      {{kLowerHalfBlock, bottom, top}, FrontError(bottom) + BackError(top)},
      {{kFullBlock, top, top}, FrontError(top) + Distance(bottom, TextColours()[Nearest16(top)])},
      {{kFullBlock, bottom, bottom}, FrontError(bottom) + Distance(top, TextColours()[Nearest16(bottom)])},
  };
  for (const auto& other : kOthers)
    if (other.error < error) best = other.cell, error = other.error;
  return best;
}

}  // namespace terevox::preview
