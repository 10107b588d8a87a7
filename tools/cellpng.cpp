/*
 * Turns text-screen cells into an indexed-colour picture and packs that picture into a PNG in
 * memory. RenderCells stores one palette index per pixel, and EncodePng writes those bytes
 * unchanged next to kTextPalette, so colours are looked up only by whoever decodes the PNG. The
 * order of the palette entries therefore has to match the colour numbers in the cell attributes.
 */
#include "cellpng.h"

#include <cstdlib>
#include <memory>
#include <spng.h>

namespace terevox {

const std::array<std::array<uint8_t, 3>, 16> kTextPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

CellPicture RenderCells(const uint8_t* page, const CellArea& area, int scale, const Font8x8& font,
                        std::array<int, 2> cursor) {
  CellPicture pic;
  pic.width = area.columns * 8 * scale;
  pic.height = area.rows * 8 * scale;
  pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, 0);
  for (int r = 0; r < area.rows; ++r) {
    for (int c = 0; c < area.columns; ++c) {
      const int col = area.left + c, row = area.top + r;
      const uint8_t* cell = page + (row * 80 + col) * 2;
      // The low four bits pick the ink; the background has three, since bit 7 is dropped.
      // Attribute 0xCE gives fore 14 and back 4, not 12.
      const uint8_t fore = cell[1] & 0x0F, back = (cell[1] >> 4) & 0x07;
      const bool has_cursor = cursor[0] == col && cursor[1] == row;
      for (int y = 0; y < 8; ++y) {
        // The cursor replaces the glyph's bottom two rows with solid foreground.
        const uint8_t bits = (has_cursor && y >= 6) ? 0xFF : font[cell[0]][y];
        for (int x = 0; x < 8; ++x) {
          const uint8_t colour = (bits & (0x80 >> x)) ? fore : back;
          for (int sy = 0; sy < scale; ++sy) {
            // Start of one scaled run. At scale 2 in a 32-pixel-wide picture, r = 0, c = 1, y = 7,
            // sy = 1, x = 0 gives 15 * 32 + 16 = 496.
            uint8_t* out = &pic.pixels[static_cast<size_t>(((r * 8 + y) * scale + sy)) * pic.width +
                                       (c * 8 + x) * scale];
            for (int sx = 0; sx < scale; ++sx) out[sx] = colour;
          }
        }
      }
    }
  }
  return pic;
}

bool EncodePng(const CellPicture& picture, std::vector<uint8_t>& png, std::string& error) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) {
    error = "out of memory";
    return false;
  }
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(picture.width);
  ihdr.height = static_cast<uint32_t>(picture.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte plte{};
  plte.n_entries = kTextPalette.size();
  for (size_t k = 0; k < kTextPalette.size(); ++k)
    plte.entries[k] = {kTextPalette[k][0], kTextPalette[k][1], kTextPalette[k][2], 0};
  // From here e holds the first error, and each later step runs only while it is 0.
  int e = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!e) e = spng_set_ihdr(ctx.get(), &ihdr);
  if (!e) e = spng_set_plte(ctx.get(), &plte);
  // SPNG_FMT_PNG takes the pixels in the header's own format, here one index byte each. Finalizing
  // completes the PNG before its buffer is fetched.
  if (!e)
    e = spng_encode_image(ctx.get(), picture.pixels.data(), picture.pixels.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  void* buffer = e ? nullptr : spng_get_png_buffer(ctx.get(), &size, &e);
  if (e || buffer == nullptr) {
    error = spng_strerror(e);
    return false;
  }
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  // libspng hands ownership of the buffer to the caller, so it is freed here once copied.
  std::free(buffer);
  return true;
}

}  // namespace terevox
