// The palette file readers of --remap (JASC-PAL, GIMP, raw) on arbitrary
// bytes: a palette read holds 1 to 256 colours, a refused one says why,
// and a raw palette read as VGA widens every value as a DAC shows it.
// Pictures are the picture targets' to fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "picture/picture.h"
#include "pixels/palette_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terevox;
  picture::Format format;
  if (picture::Recognise(data, size, format)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const pixels::RawPalette raw : {pixels::RawPalette::kGuess, pixels::RawPalette::kRgb, pixels::RawPalette::kVga}) {
    const pixels::PaletteFile f = pixels::ReadPalette(bytes, raw);
    if (f.ok() == f.colours.empty() || f.colours.size() > 256 || (f.ok() && f.kind.empty())) std::abort();
    if (f.kind == "raw VGA")
      for (const Rgb& c : f.colours)
        for (const uint8_t v : {c.r, c.g, c.b})
          if ((v & 3) != v >> 6) std::abort();
  }
  return 0;
}
