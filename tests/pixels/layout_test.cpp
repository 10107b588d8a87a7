#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "pixels/body.h"
#include "pixels/layout.h"

namespace terevox::pixels {
namespace {

// A body whose byte at position p is p + 1, so that 0 means "not in
// the body".
std::string Counting(int n) {
  std::string s(static_cast<size_t>(n), '\0');
  std::iota(s.begin(), s.end(), '\x01');
  return s;
}

struct BlockCase {
  const char* name;
  Grid grid;
  int64_t index;
  std::vector<uint8_t> bytes;  // what the listing holds for the block, worked out by hand
};

const BlockCase kBlocks[] = {
    {"first block", {2, 2, 1, 2, 1, 6}, 0, {1, 2, 7, 8}},
    {"after the gap", {2, 2, 1, 2, 1, 6}, 1, {4, 5, 10, 11}},
    {"second band", {3, 1, 1, 1, 2, 6}, 1, {13, 14, 15}},
    {"a row past the right edge goes on on the next line", {4, 2, 0, 2, 1, 6}, 1, {5, 6, 7, 8, 11, 12, 13, 14}},
    {"rows past the end of the body are zeros", {4, 2, 1, 1, 2, 6}, 1, {19, 20, 21, 22, 0, 0, 0, 0}},
    {"a block wholly past the end", {2, 2, 0, 1, 4, 6}, 3, {0, 0, 0, 0}},
};

TEST(ChunkyLayout, BlocksAreTheirRowsAsTheyAre) {
  // 6 x 4 positions.
  const std::string bytes = Counting(24);
  const Body body = Body::Memory(bytes);
  std::vector<uint8_t> scratch;
  for (const auto& c : kBlocks) {
    SCOPED_TRACE(c.name);
    const int64_t size = Chunky().BlockBytes(c.grid.BlockSize_X, c.grid.BlockSize_Y);
    ASSERT_EQ(size, static_cast<int64_t>(c.bytes.size()));
    std::vector<uint8_t> out(static_cast<size_t>(size), 0xEE);
    ASSERT_TRUE(ReadBlock(body, c.grid, Chunky(), c.index, scratch, out.data()).ok());
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(ChunkyLayout, PacksRowsOfAnyStride) {
  // Rows 5 apart, 3 wide: the 2 bytes between rows are not listed.
  const uint8_t rows[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99, 7, 8, 9};
  uint8_t out[9] = {};
  ASSERT_TRUE(Chunky().Pack(rows, 5, 3, 3, out));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 9), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Chunky().Colours(), 256);  // every index fits a byte
}

TEST(ChunkyLayout, SizesOfEmptyBlocks) {
  EXPECT_EQ(Chunky().LineBytes(0), 0);
  EXPECT_EQ(Chunky().BlockBytes(0, 8), 0);
  EXPECT_EQ(Chunky().BlockBytes(8, 0), 0);
  EXPECT_EQ(Chunky().BlockBytes(7, 3), 21);
  std::vector<uint8_t> scratch;
  EXPECT_TRUE(ReadBlock(Body::Memory("abc"), Grid{0, 2, 0, 1, 1, 4}, Chunky(), 0, scratch, nullptr).ok());
}

TEST(Body, AFileThatCannotBeReadIsAnError) {
  const Body body = Body::File(-2, 100);  // no such descriptor
  std::vector<uint8_t> scratch;
  uint8_t out[4];
  const BlockResult r = ReadBlock(body, Grid{2, 2, 0, 1, 1, 8}, Chunky(), 0, scratch, out);
  EXPECT_EQ(r.failure, BlockResult::kRead);
  EXPECT_EQ(r.error_number, EBADF);
}

}  // namespace
}  // namespace terevox::pixels
