// The half-block view in the 16 text colours, where a cell's background can
// only be one of the 8 dark ones: each cell takes the block glyph that lets
// both of its pixels come nearest.
#pragma once

#include <cstdint>

#include "base/rgb.h"

namespace terevox::preview {

// Code page 437's lower half and full block (the upper half is in view.h).
inline constexpr uint8_t kLowerHalfBlock = 0xDC;
inline constexpr uint8_t kFullBlock = 0xDB;

// What to write into a text cell for `top` above `bottom`: the glyph, and
// the colours whose nearest text colours (16 for the foreground, 8 for the
// background) it is drawn in.
struct TextHalfBlock {
  uint8_t character;
  Rgb fore;
  Rgb back;
  bool operator==(const TextHalfBlock&) const = default;
};
// The upper half block unless the lower one (a bright bottom pixel in
// front) or a full block (two pixels of one bright colour) is nearer.
TextHalfBlock NearestTextHalfBlock(Rgb top, Rgb bottom);

}  // namespace terevox::preview
