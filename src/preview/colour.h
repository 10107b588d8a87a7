// Colours of the preview: 24-bit RGB, the VGA's default 256-colour palette
// (what a raw 8-bit picture is shown with) and the nearest colour of the
// two smaller terminal palettes.
#pragma once

#include <array>
#include <cstdint>

namespace terevox::preview {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// Half brightness: what a pixel outside every block is shown as.
constexpr Rgb Dimmed(Rgb c) { return {static_cast<uint8_t>(c.r >> 1), static_cast<uint8_t>(c.g >> 1),
                                      static_cast<uint8_t>(c.b >> 1)}; }

// The palette a VGA card loads on a mode set, 6-bit DAC values widened to
// 8 bits by repeating the top bits (63 -> 255, 42 -> 170).
const std::array<Rgb, 256>& VgaPalette();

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

}  // namespace terevox::preview
