// The main screen image: what page 0 shows before any value is written into
// it, described as a table of elements and a table of texts.
#pragma once

#include <cstdint>

namespace terevox {

// Colours of the image (background * 16 + foreground).
enum : uint8_t {
  kAttrGrey = 0x70,       // black on light grey: interiors and texts
  kAttrHot = 0x74,        // red on light grey: hot letters
  kAttrLight = 0x7F,      // white on light grey: lit frame edges
  kAttrDark = 0x78,       // dark grey on light grey: shaded frame edges
  kAttrBar = 0x11,        // blue on blue: title and key help bars
  kAttrKeyHelp = 0x1A,    // light green on blue
  kAttrLowerHalf = 0x07,  // the unused rows below the interface
};

// Builds the 8000-byte image into `image` (row by row, character then
// attribute per cell).
void BuildBackground(uint8_t* image);

}  // namespace terevox
