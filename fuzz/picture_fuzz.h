// What every picture decoder's fuzz target checks: a picture it accepts is
// whole (every pixel present, every index within a palette of 1 to 256
// colours), one it refuses says why and keeps nothing, and the same bytes
// decode the same way twice.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "picture/picture.h"

namespace terevox {

inline int FuzzPicture(picture::Format format, const uint8_t* data, size_t size) {
  // Small pictures only, so that a header claiming millions of pixels does
  // not cost each run a large allocation.
  constexpr uint64_t kFuzzPixels = uint64_t{1} << 20;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  picture::MemorySource source(bytes);
  const picture::Decoded d = picture::DecodeAs(source, format, kFuzzPixels);
  const picture::Picture& p = d.picture;
  if (d.status == picture::Decoded::kPicture) {
    if (p.width == 0 || p.height == 0 || uint64_t{p.width} * p.height > kFuzzPixels) std::abort();
    if (p.pixels.size() != size_t{p.width} * p.height) std::abort();
    if (p.palette.empty() || p.palette.size() > 256) std::abort();
    for (uint8_t index : p.pixels)
      if (index >= p.palette.size()) std::abort();
  } else if (d.status == picture::Decoded::kBad) {
    if (d.error.empty() || !p.pixels.empty()) std::abort();
  } else {
    std::abort();  // a decoder asked for by name never answers "raw"
  }
  picture::MemorySource again(bytes);
  const picture::Decoded twice = picture::DecodeAs(again, format, kFuzzPixels);
  if (twice.status != d.status || twice.error != d.error || twice.picture.pixels != p.pixels ||
      twice.picture.palette != p.palette)
    std::abort();
  return 0;
}

}  // namespace terevox
