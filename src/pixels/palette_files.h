// The palette files --remap takes: any picture Terevox reads (its palette),
// a JASC-PAL .pal file, a GIMP .gpl palette, or a raw palette of 3 bytes a
// colour (768 for 256 colours) holding 8-bit RGB or 6-bit VGA DAC values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/rgb.h"

namespace terevox::pixels {

// How a raw palette's bytes are read: told by the user, or guessed (VGA
// when every byte is below 64, as 6-bit DAC values are; else 8-bit RGB).
enum class RawPalette : uint8_t { kGuess, kRgb, kVga };

// --remap as both front ends set it: the palette file a picture's pixels
// are given the indices of (none: empty), how a raw one is read, and
// whether a colour it lacks takes its nearest instead of stopping the run.
struct RemapSettings {
  std::string file;
  RawPalette format = RawPalette::kGuess;
  bool nearest = false;
  bool on() const { return !file.empty(); }
};

struct PaletteFile {
  std::vector<Rgb> colours;  // 1 to 256, in the file's order; 8 bits each
  std::string kind;          // "JASC-PAL", "GIMP", "raw RGB", "raw VGA" or the picture's format
  std::string error;         // empty when read; one line without the file's name
  bool ok() const { return error.empty(); }
};

// The palette that `bytes` hold, recognised by their content.
PaletteFile ReadPalette(std::string_view bytes, RawPalette raw = RawPalette::kGuess);

// Reads the file at `path` (at most a picture's size) and then as above; an
// unreadable file says strerror's text.
PaletteFile LoadPalette(const std::string& path, RawPalette raw = RawPalette::kGuess);

}  // namespace terevox::pixels
