// Text-screen cells as a picture: each cell an 8 x 8 glyph in the 16 colours
// of the text mode, written as an indexed-colour PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font8x8.h"

namespace terevox {

// The text mode's 16 colours, RGB.
extern const std::array<std::array<uint8_t, 3>, 16> kTextPalette;

struct CellArea {
  int left = 0, top = 0, columns = 80, rows = 25;
};

struct CellPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // palette indices, row by row
};

// Draws `area` of an 80-column page image (character, attribute per cell),
// each pixel `scale` x `scale`. The attribute's low nibble is the glyph's
// colour, bits 4-6 the background; blinking cells (bit 7) are drawn lit.
// `cursor`: a cell (column, row) to draw the underline cursor in, or {-1, -1}.
CellPicture RenderCells(const uint8_t* page, const CellArea& area, int scale, const Font8x8& font,
                        std::array<int, 2> cursor = {-1, -1});

// The PNG file of a picture; false with `error` set when encoding fails.
bool EncodePng(const CellPicture& picture, std::vector<uint8_t>& png, std::string& error);

}  // namespace terevox
