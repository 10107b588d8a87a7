#include "pixels/remap.h"

#include <array>
#include <cstdio>

namespace terevox::pixels {

int64_t ColourDistance(Rgb a, Rgb b) {
  const int64_t mean = (int64_t{a.r} + b.r) / 2;
  const int64_t dr = int64_t{a.r} - b.r, dg = int64_t{a.g} - b.g, db = int64_t{a.b} - b.b;
  // Scaled by 256 throughout, so that the weights stay whole numbers.
  return (512 + mean) * dr * dr + 1024 * dg * dg + (767 - mean) * db * db;
}

int NearestIndex(Rgb c, const std::vector<Rgb>& palette) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int64_t d = ColourDistance(c, palette[i]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

RemapOutcome Remap(picture::Picture& picture, const std::vector<Rgb>& palette, bool nearest) {
  RemapOutcome outcome;
  // A picture has at most 256 colours: each is looked up once.
  std::array<bool, 256> used{};
  for (uint8_t p : picture.pixels) used[p] = true;
  std::array<int, 256> to{};
  std::array<bool, 256> exact{};
  for (size_t i = 0; i < picture.palette.size() && i < to.size(); ++i) {
    if (!used[i]) continue;
    const Rgb c = picture.palette[i];
    to[i] = -1;
    for (size_t k = 0; k < palette.size() && to[i] < 0; ++k)
      if (palette[k] == c) to[i] = static_cast<int>(k);
    exact[i] = to[i] >= 0;
    if (!exact[i] && nearest && !palette.empty()) to[i] = NearestIndex(c, palette);
  }
  if (!nearest || palette.empty()) {
    for (size_t n = 0; n < picture.pixels.size(); ++n) {
      const uint8_t p = picture.pixels[n];
      if (exact[p]) continue;
      outcome.ok = false;
      outcome.missing = picture.palette[p];
      outcome.x = static_cast<int64_t>(n % picture.width);
      outcome.y = static_cast<int64_t>(n / picture.width);
      return outcome;
    }
  }
  for (uint8_t& p : picture.pixels) {
    outcome.moved += exact[p] ? 0 : 1;
    p = static_cast<uint8_t>(to[p]);
  }
  picture.palette = palette;
  return outcome;
}

RemapOutcome Remap(PreparedPicture& prepared, const std::vector<Rgb>& palette, bool nearest) {
  const RemapOutcome outcome = Remap(prepared.picture, palette, nearest);
  if (outcome.ok) prepared.palette = PaletteBytes(prepared.picture.palette);
  return outcome;
}

std::string ColourName(Rgb c) {
  char name[8];
  std::snprintf(name, sizeof name, "#%02X%02X%02X", c.r, c.g, c.b);
  return name;
}

}  // namespace terevox::pixels
