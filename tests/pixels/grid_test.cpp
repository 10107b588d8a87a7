/*
 * Checks the grid's arithmetic, which turns blocks into positions in a body of MaxSize bytes a
 * line. The masks and their end are compared with the set that ListedPositions gathers by running
 * the listing's loops; starts, origins, counts and ends are compared with figures worked out by
 * hand. A position p lies on line p / MaxSize at x = p % MaxSize, and both ways of checking rest
 * on that rule.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pixels/grid.h"
#include "pixels/listed.h"

namespace terevox::pixels {
namespace {

using testing::ListedPositions;

struct GridCase {
  const char* name;
  Grid grid;  // BlockSize_X, BlockSize_Y, BlockSpace, BlockNumber_X, BlockNumber_Y, MaxSize
};

// In the overlap case a row is 9 long on lines of 4, so row 0 of the first block covers positions
// 0-8 and row 1 covers 4-12; a position covered twice still counts once.
const GridCase kGrids[] = {
    {"example of the listing", {3, 2, 1, 2, 2, 8}},
    {"blocks touch", {4, 3, 0, 3, 2, 12}},
    {"wide gaps", {2, 2, 5, 3, 3, 20}},
    {"band wider than a line wraps to the next", {3, 2, 1, 4, 2, 7}},
    {"one-byte lines", {2, 3, 1, 3, 2, 1}},
    {"block rows longer than a line overlap", {9, 2, 0, 2, 2, 4}},
    {"single pixel blocks", {1, 1, 1, 4, 4, 9}},
    {"no bands", {3, 3, 1, 2, 0, 8}},
    {"zero width", {0, 3, 1, 2, 2, 8}},
    {"zero height", {3, 0, 1, 2, 2, 8}},
};

TEST(GridTest, LineMaskMarksExactlyWhatTheListingReads) {
  for (const auto& c : kGrids) {
    SCOPED_TRACE(c.name);
    const Grid& g = c.grid;
    const std::set<int64_t> listed = ListedPositions(g);
    // The set is ordered, so its last element is the highest position read; the end is one past
    // it, and 0 when nothing is listed.
    const int64_t end = listed.empty() ? 0 : *listed.rbegin() + 1;
    EXPECT_EQ(g.End(), end);
    const int64_t lines = end / g.MaxSize + 2;
    std::vector<uint8_t> mask(static_cast<size_t>(g.MaxSize));
    for (int64_t line = 0; line < lines; ++line) {
      g.LineMask(line, 0, g.MaxSize, mask.data());
      for (int64_t x = 0; x < g.MaxSize; ++x)
        ASSERT_EQ(mask[x] != 0, listed.count(line * g.MaxSize + x) != 0) << "line " << line << " x " << x;
    }
  }
}

TEST(GridTest, LineMaskOfAStretchMatchesTheWholeLine) {
  // The screen asks for the part of a line in the window, and for stretches
  // that run on past the line's end (positions of the next line).
  const Grid g{3, 2, 1, 4, 2, 7};
  const std::set<int64_t> listed = ListedPositions(g);
  for (int64_t line = 0; line < 6; ++line)
    for (int64_t x = 0; x < 7; ++x)
      for (int64_t count : {1, 3, 10}) {
        // Ten bytes from x 6 on lines of 7 reach x 15, two lines further down, so a stretch may
        // cross more than one line's end.
        std::vector<uint8_t> mask(static_cast<size_t>(count));
        g.LineMask(line, x, count, mask.data());
        for (int64_t i = 0; i < count; ++i)
          ASSERT_EQ(mask[i] != 0, listed.count(line * 7 + x + i) != 0) << line << " " << x << " " << i;
      }
}

TEST(GridTest, BlockStartsGoBandByBand) {
  const Grid g{32, 32, 1, 5, 5, 320};
  EXPECT_EQ(g.BlockStart(0), 0);
  EXPECT_EQ(g.BlockStart(1), 33);
  EXPECT_EQ(g.BlockStart(5), 33 * 320);
  EXPECT_EQ(g.End(), 52324);  // the start values' grid ends there
}

TEST(GridTest, RefusesGridsItCannotDraw) {
  EXPECT_TRUE(Grid({32, 32, 1, 5, 5, 0}).Unviewable().has_value());
  // Refusal does not follow from large options or one-byte lines alone: the grid of 9999s and the
  // 32 x 32 one on lines of 1 both pass below.
  EXPECT_TRUE(Grid({9999, 1, 9999, 9999, 1, 1}).Unviewable().has_value());
  EXPECT_FALSE(Grid({9999, 9999, 9999, 9999, 9999, 9999}).Unviewable().has_value());
  EXPECT_FALSE(Grid({32, 32, 1, 5, 5, 1}).Unviewable().has_value());
}

}  // namespace
}  // namespace terevox::pixels

namespace terevox::pixels {
namespace {

// Where blocks start, counted by hand from the grid's definition: band v,
// block z starts at v * (BlockSize_Y + BlockSpace) * MaxSize +
// z * (BlockSize_X + BlockSpace).
struct PositionCase {
  const char* name;
  Grid grid;
  int64_t count;
  int64_t index;
  int64_t start;
  Point origin;
  int64_t end;
};

const PositionCase kPositions[] = {
    {"first block", {8, 8, 0, 4, 3, 32}, 12, 0, 0, {0, 0}, 2 * 8 * 32 + 7 * 32 + 24 + 8},
    {"next in the band", {8, 8, 0, 4, 3, 32}, 12, 1, 8, {8, 0}, 768},
    {"first of the second band", {8, 8, 0, 4, 3, 32}, 12, 4, 256, {0, 8}, 768},
    {"gap across and down", {3, 2, 1, 2, 2, 8}, 4, 3, 24 + 4, {4, 3}, 28 + 8 + 3},
    {"band wider than a line", {3, 2, 1, 4, 2, 7}, 8, 3, 12, {5, 1}, 21 + 12 + 7 + 3},
    {"a single block", {5, 4, 9, 1, 1, 6}, 1, 0, 0, {0, 0}, 3 * 6 + 5},
    {"blocks past the picture's end", {4, 4, 0, 2, 3, 8}, 6, 5, 2 * 32 + 4, {4, 8}, 68 + 24 + 4},
};

TEST(GridGeometry, BlockPositionsCountsAndEnd) {
  for (const auto& c : kPositions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.grid.BlockCount(), c.count);
    EXPECT_EQ(c.grid.BlockStart(c.index), c.start);
    EXPECT_EQ(c.grid.BlockOrigin(c.index), c.origin);
    EXPECT_EQ(c.grid.RowStart(c.index, 1), c.start + c.grid.MaxSize);
    EXPECT_EQ(c.grid.End(), c.end);
  }
}

TEST(GridGeometry, EmptyGridsHoldNothing) {
  for (const Grid& g : {Grid{0, 3, 1, 2, 2, 8}, Grid{3, 0, 1, 2, 2, 8}, Grid{3, 3, 1, 0, 2, 8}, Grid{3, 3, 1, 2, 0, 8}}) {
    EXPECT_TRUE(g.Empty());
    EXPECT_EQ(g.End(), 0);
  }
}

struct Settings {  // the option record's names, without the engine
  int16_t BlockSize_X = 32, BlockSize_Y = 16, BlockSpace = 1, BlockNumber_X = 5, BlockNumber_Y = 4, MaxSize = 320;
};

// The six defaults differ from one another, so a field filled from the wrong option fails here.
TEST(GridGeometry, TakesTheBlockOptionsByName) {
  const Grid g = Grid::From(Settings{});
  EXPECT_EQ(g.BlockSize_X, 32);
  EXPECT_EQ(g.BlockSize_Y, 16);
  EXPECT_EQ(g.BlockSpace, 1);
  EXPECT_EQ(g.BlockNumber_X, 5);
  EXPECT_EQ(g.BlockNumber_Y, 4);
  EXPECT_EQ(g.MaxSize, 320);
}

}  // namespace
}  // namespace terevox::pixels
