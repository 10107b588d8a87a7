/*
 * Maps a colour to a palette entry by trying the candidates in turn and keeping the one at the
 * smallest Distance. Nearest256 computes its candidates with Xterm256, while Nearest16 and
 * Nearest8 share NearestText over a fixed table. An equal distance does not replace an earlier
 * hit, so ties go to the lower number.
 */
#include "base/rgb.h"

namespace terevox {

namespace {

constexpr uint8_t kCube[6] = {0, 95, 135, 175, 215, 255};

// The squared distance is enough for comparing; its largest value, 3 * 255 * 255 = 195075, fits an
// int.
int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

const std::array<Rgb, 16>& TextColours() {
  // The VGA's 6-bit values 0, 21, 42, 63 widened to 8 bits.
  static constexpr std::array<Rgb, 16> kColours = {{
      {0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
  }};
  return kColours;
}

Rgb Xterm256(uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  // The index as base-6 digits, red first: 196 gives i = 180 and the digits 5, 0, 0, which is
  // {255, 0, 0}.
  const int i = index < 16 ? 0 : index - 16;
  return {kCube[i / 36], kCube[i / 6 % 6], kCube[i % 6]};
}

uint8_t Nearest256(Rgb c) {
  uint8_t best = 16;
  int best_distance = Distance(c, Xterm256(16));
  for (int i = 17; i < 256; ++i) {
    const int d = Distance(c, Xterm256(static_cast<uint8_t>(i)));
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

namespace {

uint8_t NearestText(Rgb c, int count) {
  const auto& colours = TextColours();
  uint8_t best = 0;
  int best_distance = Distance(c, colours[0]);
  for (int i = 1; i < count; ++i) {
    const int d = Distance(c, colours[i]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

uint8_t Nearest16(Rgb c) { return NearestText(c, 16); }

uint8_t Nearest8(Rgb c) { return NearestText(c, 8); }

}  // namespace terevox
