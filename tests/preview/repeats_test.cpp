#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/repeats.h"

namespace terevox::preview {
namespace {

using pixels::BitOrder;
using pixels::LayoutKind;

// The marks are found once while the options stay the same, and found again
// (over what the body holds then) as soon as one changes. The body is
// changed behind the cache's back, so that a set kept from before shows.
TEST(Repeats, FoundOnceForTheSameOptionsAndAgainWhenOneChanges) {
  // Four 2 x 1 blocks on a line: 1 2 | 2 1 | 1 2 | 3 3.
  std::string bytes = {1, 2, 2, 1, 1, 2, 3, 3};
  const pixels::Body body = pixels::Body::Memory(bytes);
  const pixels::Grid grid{2, 1, 0, 4, 1, 8};
  const pixels::LayoutSpec chunky{}, two_bits{LayoutKind::kPacked, 2, BitOrder::kMsb};
  Repeats repeats;
  using Map = std::vector<uint32_t>;
  EXPECT_EQ(repeats.Of(body, grid, chunky, true).map, (Map{0, 0, 0, 1}));
  EXPECT_EQ(repeats.Of(body, grid, chunky, true).flips, (std::vector<uint8_t>{0, 1, 0, 0}));

  bytes[4] = 3;  // block 2 becomes 3 2
  EXPECT_EQ(repeats.Of(body, grid, chunky, true).map, (Map{0, 0, 0, 1})) << "found again for a redraw";

  const struct {
    const char* what;
    pixels::Grid grid;
    pixels::LayoutSpec layout;
    bool flips;
    Map map;
  } kChanges[] = {
      {"flips off", grid, chunky, false, {0, 1, 2, 3}},
      {"another layout", grid, two_bits, false, {0, 1, 2, 3}},
      {"flips on again", grid, two_bits, true, {0, 0, 1, 2}},
      {"three blocks", {2, 1, 0, 3, 1, 8}, two_bits, true, {0, 0, 1}},
      {"blocks of 4", {4, 1, 0, 2, 1, 8}, two_bits, true, {0, 1}},
  };
  for (const auto& c : kChanges)
    EXPECT_EQ(repeats.Of(body, c.grid, c.layout, c.flips).map, c.map) << c.what;

  // A pixel that one bit cannot hold: nothing is marked.
  EXPECT_TRUE(repeats.Of(body, grid, {LayoutKind::kPacked, 1, BitOrder::kMsb}, true).map.empty());
}

}  // namespace
}  // namespace terevox::preview
