// An 8 x 8 font of the 256 code page 437 characters, drawn for the
// screenshot tool: glyph rows top first, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace terevox {

using Font8x8 = std::array<std::array<uint8_t, 8>, 256>;

Font8x8 MakeFont8x8();

}  // namespace terevox
