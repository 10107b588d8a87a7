// 24-bit colours and their nearest match in the smaller palettes a terminal
// may offer instead: the xterm 256 colours and the 16 text colours.
#pragma once

#include <array>
#include <cstdint>

namespace terevox {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// The 16 text colours, numbered as text attributes are (1 blue, 4 red).
const std::array<Rgb, 16>& TextColours();

// Nearest entry of the xterm 256-colour palette, among 16 to 255 only: the
// colour cube and the grey ramp have fixed values, 0 to 15 are whatever the
// terminal's theme makes of them.
uint8_t Nearest256(Rgb c);
// The value of an entry 16 to 255 of that palette.
Rgb Xterm256(uint8_t index);
// Nearest of the 16 text colours, as an attribute colour number.
uint8_t Nearest16(Rgb c);
// Nearest of the 8 colours a text background can have (0 to 7).
uint8_t Nearest8(Rgb c);

}  // namespace terevox
