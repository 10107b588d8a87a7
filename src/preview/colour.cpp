#include "preview/colour.h"

namespace terevox::preview {

namespace {

constexpr uint8_t Widen(int six_bit) { return static_cast<uint8_t>((six_bit << 2) | (six_bit >> 4)); }
constexpr Rgb Dac(int r, int g, int b) { return {Widen(r), Widen(g), Widen(b)}; }

constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// Entries 32 to 247: three intensities, each in three saturations; each
// (intensity, saturation) is one trip round the colour wheel in 24 steps
// over five channel levels, from the lowest to the highest.
constexpr int kLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

std::array<Rgb, 256> BuildVga() {
  std::array<Rgb, 256> p{};
  for (int i = 0; i < 16; ++i) p[i] = TextColours()[i];  // the 16 text colours come first
  for (int i = 0; i < 16; ++i) p[16 + i] = Dac(kGreys[i], kGreys[i], kGreys[i]);
  for (int set = 0; set < 9; ++set) {
    const int* a = kLevels[set];
    // Each sixth of the wheel moves one channel up or down through the
    // three middle levels: blue->magenta->red->yellow->green->cyan->blue.
    int rgb[3] = {a[0], a[0], a[4]};
    constexpr struct {
      int channel, direction;
    } kMoves[6] = {{0, 1}, {2, -1}, {1, 1}, {0, -1}, {2, 1}, {1, -1}};
    int n = 32 + set * 24;
    for (const auto& m : kMoves) {
      for (int step = 0; step < 4; ++step) {
        p[n++] = Dac(rgb[0], rgb[1], rgb[2]);
        rgb[m.channel] = m.direction > 0 ? a[step + 1] : a[3 - step];
      }
    }
  }
  // 248 to 255 stay black.
  return p;
}

}  // namespace

const std::array<Rgb, 256>& VgaPalette() {
  static const std::array<Rgb, 256> palette = BuildVga();
  return palette;
}

}  // namespace terevox::preview
