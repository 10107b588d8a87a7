// A PNG read back as 8-bit RGB for comparisons, through libspng.
#pragma once

#include <spng.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace terevox::testing {

struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  bool ok = false;
  // Does no bounds check, so x and y must lie inside the image. In a 4-pixel-wide image, pixel (1,
  // 1) starts at byte (4 + 1) * 3 = 15.
  const uint8_t* At(uint32_t x, uint32_t y) const { return rgb.data() + (size_t{y} * width + x) * 3; }
};

// Bytes that do not decode give ok false with width and height still 0; rgb may already have been
// sized by then, so callers test ok first.
inline RgbImage DecodePng(const std::string& bytes) {
  RgbImage image;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size) == 0) {
    image.rgb.resize(size);
    if (spng_decode_image(ctx, image.rgb.data(), size, SPNG_FMT_RGB8, 0) == 0) {
      image.width = ihdr.width;
      image.height = ihdr.height;
      image.ok = size == size_t{ihdr.width} * ihdr.height * 3;
    }
  }
  spng_ctx_free(ctx);
  return image;
}

// A path that cannot be opened reads as no bytes, which DecodePng reports as ok false.
inline RgbImage DecodePngFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return DecodePng(std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace terevox::testing
