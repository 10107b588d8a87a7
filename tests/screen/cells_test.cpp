#include <gtest/gtest.h>

#include "platform/headless.h"
#include "screen/screen.h"

namespace terevox {
namespace {

TEST(PutC, RunWrapsToNextRowAndCursorStaysAtStart) {
  HeadlessPlatform platform;
  Screen screen(platform);
  screen.PutC(78, 5, 'x', 7, 15, 4, 0);
  const Video& v = screen.video();
  for (auto [col, row] : {std::pair{78, 5}, {79, 5}, {0, 6}, {1, 6}}) {
    EXPECT_EQ(v.Char(0, col, row), 'x');
    EXPECT_EQ(v.Attr(0, col, row), 0x7F);
  }
  EXPECT_EQ(v.Char(0, 2, 6), 0);
  EXPECT_EQ(v.cursor[0].left, 78);
  EXPECT_EQ(v.cursor[0].top, 5);
}

}  // namespace
}  // namespace terevox
