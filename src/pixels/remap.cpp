/*
 * Replaces a picture's pixels with indices into another palette, in two phases: colours are
 * resolved through Find first, and the picture is written only once each pixel has an index, so a
 * failure leaves it as it was. Remap picks RemapIndices or RemapColours by the kind of picture,
 * and both report either how many pixels got an inexact colour or the first missing colour and its
 * position. The PreparedPicture overload then rebuilds the palette bytes, and RemapFailureText
 * puts a failed outcome into words.
 */
#include "pixels/remap.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace terevox::pixels {

int64_t ColourDistance(Rgb a, Rgb b) {
  // Halves are dropped. From black to white the mean is 127 and each difference 255, giving (639 +
  // 1024 + 640) * 65025 = 149752575.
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
    // Strictly less, so that a later entry at the same distance does not displace an earlier one.
    // An empty palette would fall through to 0, which is no entry; Find checks for that before
    // calling.
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

namespace {

// Where a colour goes in the target palette: the index of its first entry,
// or (`nearest`) the nearest entry's, or none.
struct Match {
  int index = -1;
  bool exact = false;
};

Match Find(Rgb c, const std::vector<Rgb>& palette, bool nearest) {
  Match m;
  // The test of m.index ends the search at the first equal entry, so duplicates further on are
  // ignored.
  for (size_t k = 0; k < palette.size() && m.index < 0; ++k)
    if (palette[k] == c) m.index = static_cast<int>(k);
  m.exact = m.index >= 0;
  if (!m.exact && nearest && !palette.empty()) m.index = NearestIndex(c, palette);
  return m;
}

void SetMissing(RemapOutcome& outcome, Rgb c, size_t n, uint32_t width) {
  outcome.ok = false;
  outcome.missing = c;
  outcome.x = static_cast<int64_t>(n % width);
  // Rows lie one after another: with a width of 5, pixel 13 is at x = 3, y = 2. The width must not
  // be 0.
  outcome.y = static_cast<int64_t>(n / width);
}

// A picture of indices has at most 256 colours: each is looked up once.
RemapOutcome RemapIndices(picture::Picture& picture, const std::vector<Rgb>& palette, bool nearest) {
  RemapOutcome outcome;
  std::array<bool, 256> used{};
  // Marks the indices that occur, so that a palette entry no pixel uses may be absent from the
  // target without failing the remap.
  for (uint8_t p : picture.pixels) used[p] = true;
  std::array<Match, 256> to{};
  for (size_t i = 0; i < picture.palette.size() && i < to.size(); ++i)
    if (used[i]) to[i] = Find(picture.palette[i], palette, nearest);
  for (size_t n = 0; n < picture.pixels.size(); ++n) {
    const uint8_t p = picture.pixels[n];
    if (to[p].index >= 0) continue;
    SetMissing(outcome, picture.palette[p], n, picture.width);
    return outcome;
  }
  for (uint8_t& p : picture.pixels) {
    // Counts pixels whose colour changes, not those whose index does: an exact match moved from 3
    // to 7 adds nothing. It must come before the next line, which overwrites the index that `to`
    // is read by.
    outcome.moved += to[p].exact ? 0 : 1;
    p = static_cast<uint8_t>(to[p].index);
  }
  return outcome;
}

// A true-colour picture may have millions of colours: each is looked up
// once, and runs of one colour (most of most pictures) not even that.
RemapOutcome RemapColours(picture::Picture& picture, const std::vector<Rgb>& palette, bool nearest) {
  RemapOutcome outcome;
  std::unordered_map<uint32_t, Match> seen;
  std::vector<uint8_t> indices(picture.colours.size());
  // No packed colour reaches this value, so the first pixel always goes through the map.
  uint32_t last_key = UINT32_MAX;
  Match last;
  for (size_t n = 0; n < picture.colours.size(); ++n) {
    const Rgb c = picture.colours[n];
    // Red, green and blue 1, 2, 3 pack to 0x010203.
    const uint32_t key = static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b;
    if (key != last_key) {
      auto [at, added] = seen.try_emplace(key);
      if (added) at->second = Find(c, palette, nearest);
      last_key = key;
      last = at->second;
    }
    if (last.index < 0) {
      SetMissing(outcome, c, n, picture.width);
      return outcome;
    }
    outcome.moved += last.exact ? 0 : 1;
    indices[n] = static_cast<uint8_t>(last.index);
  }
  picture.pixels = std::move(indices);
  picture.colours = {};
  return outcome;
}

}  // namespace

RemapOutcome Remap(picture::Picture& picture, const std::vector<Rgb>& palette, bool nearest) {
  const RemapOutcome outcome =
      picture.IsTrueColour() ? RemapColours(picture, palette, nearest) : RemapIndices(picture, palette, nearest);
  // Only now, since RemapIndices reads the old palette both to look colours up and to name a
  // missing one.
  if (outcome.ok) picture.palette = palette;
  return outcome;
}

RemapOutcome Remap(PreparedPicture& prepared, const std::vector<Rgb>& palette, bool nearest) {
  const RemapOutcome outcome = Remap(prepared.picture, palette, nearest);
  if (outcome.ok) prepared.palette = PaletteBytes(prepared.picture.palette);
  return outcome;
}

std::string ColourName(Rgb c) {
  // Seven characters and the terminating null.
  char name[8];
  std::snprintf(name, sizeof name, "#%02X%02X%02X", c.r, c.g, c.b);
  return name;
}

std::string RemapFailureText(const PreparedPicture& prepared, const std::string& input_shown,
                             const std::string& palette_shown) {
  // Any other status is worded as a missing colour, so this is for failed pictures only.
  if (prepared.status == PreparedPicture::kBadPalette) return "--remap: " + palette_shown + ": " + prepared.error;
  const RemapOutcome& o = prepared.remapped;
  return input_shown + ": colour " + ColourName(o.missing) + " (pixel " + std::to_string(o.x) + ", " +
         std::to_string(o.y) + ") is not in the palette of " + palette_shown +
         "; --remap-nearest takes the nearest colour instead";
}

}  // namespace terevox::pixels
