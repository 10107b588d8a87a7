// A resize reaches every modal loop of pages 0 to 2, which are laid out for
// 80 x 50 whatever the window shows: it changes nothing there.
#include <gtest/gtest.h>

#include "support/interleaved.h"

namespace terevox {
namespace {

using namespace testing_support;

TEST(ResizeEvents, ChangeNothingOnPagesZeroToTwo) {
  constexpr int kSmallRows = 24;  // the smallest window the program takes
  int rows = kRows;
  ExpectUnchangedBy(MainScreenSessions(), [&rows](HeadlessPlatform& p) {
    rows = rows == kRows ? kSmallRows : kRows;
    p.Resize(rows, kColumns);
  });
}

}  // namespace
}  // namespace terevox
