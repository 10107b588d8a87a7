// PNGs for the tests, through libspng: one read back as 8-bit RGB for
// comparisons, and indexed pictures made as fixtures.
#pragma once

#include <spng.h>

#include <cstdint>
#include <cstdlib>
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
  const uint8_t* At(uint32_t x, uint32_t y) const { return rgb.data() + (size_t{y} * width + x) * 3; }
};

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

inline RgbImage DecodePngFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return DecodePng(std::string(std::istreambuf_iterator<char>(in), {}));
}

// An 8-bit indexed PNG of `indices` (width x height, top row first) with
// `palette` (R, G, B bytes per colour).
inline std::string IndexedPng(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
                              const std::vector<uint8_t>& palette) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_set_ihdr(ctx, &ihdr);
  spng_plte plte{};
  plte.n_entries = static_cast<uint32_t>(palette.size() / 3);
  for (uint32_t i = 0; i < plte.n_entries; ++i)
    plte.entries[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
  spng_set_plte(ctx, &plte);
  std::string png;
  if (spng_encode_image(ctx, indices.data(), indices.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx, &size, &error);
    if (buffer != nullptr) png.assign(static_cast<const char*>(buffer), size);
    free(buffer);
  }
  spng_ctx_free(ctx);
  return png;
}

}  // namespace terevox::testing
