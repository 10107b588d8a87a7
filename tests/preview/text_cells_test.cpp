/*
 * Gives NearestTextHalfBlock pairs of pixel colours, one above the other, and checks which block
 * character and which two colours come back for the text cell that shows them.
 */
#include <gtest/gtest.h>

#include "preview/text_cells.h"
#include "preview/view.h"

namespace terevox::preview {
namespace {

TEST(TextCellsTest, EachCellTakesTheBlockThatShowsBothPixelsNearest) {
  const Rgb blue{0, 0, 170}, red{170, 0, 0}, brown{170, 85, 0}, grey{170, 170, 170}, black{0, 0, 0};
  const Rgb dark_grey{85, 85, 85}, light_red{255, 85, 85}, yellow{255, 255, 85}, white{255, 255, 255};
  // In want, the first colour belongs to the block itself and the second to the rest of the cell,
  // so a lower half block lists the bottom pixel first: blue above light red gives {light_red,
  // blue}.
  const struct {
    const char* what;
    Rgb top, bottom;
    TextHalfBlock want;
  } kCases[] = {
      {"two dark colours", blue, red, {kUpperHalfBlock, blue, red}},
      {"bright above dark", yellow, brown, {kUpperHalfBlock, yellow, brown}},
      {"dark above bright: the bright one in front", blue, light_red, {kLowerHalfBlock, light_red, blue}},
      {"black above dark grey", black, dark_grey, {kLowerHalfBlock, dark_grey, black}},
      {"one bright colour twice", yellow, yellow, {kFullBlock, yellow, yellow}},
      {"two shades nearest the same bright colour", {250, 250, 80}, {240, 245, 95},
       {kFullBlock, {250, 250, 80}, {250, 250, 80}}},
      {"two bright colours: as near either way, the upper half", yellow, white, {kUpperHalfBlock, yellow, white}},
      {"one dark colour twice: the upper half", grey, grey, {kUpperHalfBlock, grey, grey}},
  };
  for (const auto& c : kCases) {
    const TextHalfBlock got = NearestTextHalfBlock(c.top, c.bottom);
    // Compared as a number, so that a failure prints the character's code.
    EXPECT_EQ(int{got.character}, int{c.want.character}) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace
}  // namespace terevox::preview
