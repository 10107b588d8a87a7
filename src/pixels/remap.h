// --remap: a picture's pixels given the indices of their colours in another
// palette (a game's one palette for every sheet), before anything else
// reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rgb.h"
#include "picture/picture.h"
#include "pixels/prepare.h"

namespace terevox::pixels {

// How far apart two colours look: the "redmean" weighted distance, the
// squared differences of red, green and blue weighted by how much the eye
// tells them apart at that level of red,
//   r = (r1 + r2) / 2
//   d = (512 + r) * dR^2 / 256 + 4 * dG^2 + (767 - r) * dB^2 / 256,
// a cheap and well-known stand-in for a distance in a perceptual colour
// space. 0 only for equal colours.
int64_t ColourDistance(Rgb a, Rgb b);

// The entry of `palette` nearest to `c` by ColourDistance; the first of
// equally near ones. `palette` must not be empty.
int NearestIndex(Rgb c, const std::vector<Rgb>& palette);

// Gives every pixel of `picture` (indices, or colours when true colour) the
// index of its colour in `palette` (the first entry of that colour), or
// with `nearest` of the nearest colour; `picture`'s palette becomes
// `palette` and a true-colour picture one of indices. Not ok, `picture` unchanged, when a
// colour is lacking and not `nearest`.
RemapOutcome Remap(picture::Picture& picture, const std::vector<Rgb>& palette, bool nearest);

// Remap for a prepared picture: its palette bytes follow.
RemapOutcome Remap(PreparedPicture& prepared, const std::vector<Rgb>& palette, bool nearest);

// "#RRGGBB".
std::string ColourName(Rgb c);

// The one line both front ends give for a picture that its remap left
// kBadPalette or kColourMissing, with the input's and the palette file's
// names as they show them (quoted).
std::string RemapFailureText(const PreparedPicture& prepared, const std::string& input_shown,
                             const std::string& palette_shown);

}  // namespace terevox::pixels
