/*
 * Checks chosen entries of the VGA and xterm palettes and the nearest match of sample colours in
 * the 256-colour and 16-colour sets.
 */
#include <gtest/gtest.h>

#include "preview/colour.h"

namespace terevox::preview {
namespace {

TEST(ColourTest, VgaDefaultPalette) {
  const struct {
    int index;
    Rgb colour;
  } kEntries[] = {
      {0, {0, 0, 0}},        {1, {0, 0, 170}},      {6, {170, 85, 0}},     {7, {170, 170, 170}},
      {8, {85, 85, 85}},     {14, {255, 255, 85}},  {15, {255, 255, 255}}, {16, {0, 0, 0}},
      {23, {97, 97, 97}},    {31, {255, 255, 255}}, {32, {0, 0, 255}},     {33, {65, 0, 255}},
      {36, {255, 0, 255}},   {40, {255, 0, 0}},     {44, {255, 255, 0}},   {48, {0, 255, 0}},
      {52, {0, 255, 255}},   {55, {0, 65, 255}},    {56, {125, 125, 255}}, {80, {182, 182, 255}},
      {104, {0, 0, 113}},    {128, {56, 56, 113}},  {152, {81, 81, 113}},  {176, {0, 0, 65}},
      {200, {32, 32, 65}},   {224, {44, 44, 65}},   {247, {44, 48, 65}},   {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  // The expected channels fit 6-bit levels widened to 8 bits by repeating their top two bits: 16
  // gives 64 + 1 = 65, and 14 gives 56.
  for (const auto& e : kEntries) EXPECT_EQ(VgaPalette()[e.index], e.colour) << "index " << e.index;
}

TEST(ColourTest, NearestOfTheSmallerPalettes) {
  const struct {
    Rgb colour;
    // The answers here start at 16: black gives 16, not 0.
    int of256;
    // Numbered as PC text colours, so red is 4 and blue is 1.
    int of16;
  } kCases[] = {
      {{255, 0, 0}, 196, 4},     {{170, 0, 0}, 124, 4},      {{0, 0, 0}, 16, 0},
      {{255, 255, 255}, 231, 15}, {{128, 128, 128}, 244, 7},  {{95, 135, 175}, 67, 7},
      {{250, 250, 80}, 227, 14},  {{0, 0, 160}, 19, 1},       {{20, 20, 20}, 233, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Nearest256(c.colour), c.of256) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    EXPECT_EQ(Nearest16(c.colour), c.of16) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
  }
  // In the colour cube, 67 = 16 + 36 * 1 + 6 * 2 + 3, and levels 1, 2, 3 are 95, 135, 175.
  EXPECT_EQ(Xterm256(67), (Rgb{95, 135, 175}));
  EXPECT_EQ(Xterm256(232), (Rgb{8, 8, 8}));
}

}  // namespace
}  // namespace terevox::preview
