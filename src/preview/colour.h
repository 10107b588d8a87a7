// Colours of the preview: the VGA's default 256-colour palette (what a raw
// 8-bit picture is shown with) and the dimming of pixels outside the blocks.
#pragma once

#include <array>

#include "base/rgb.h"

namespace terevox::preview {

using terevox::Rgb;

// Half brightness: what a pixel outside every block is shown as.
constexpr Rgb Dimmed(Rgb c) {
  return {static_cast<uint8_t>(c.r >> 1), static_cast<uint8_t>(c.g >> 1), static_cast<uint8_t>(c.b >> 1)};
}

// The palette a VGA card loads on a mode set, 6-bit DAC values widened to
// 8 bits by repeating the top bits (63 -> 255, 42 -> 170).
const std::array<Rgb, 256>& VgaPalette();

}  // namespace terevox::preview
