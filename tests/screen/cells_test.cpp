// The two cell writers and the attribute rule.
#include <algorithm>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using CellsTest = ScreenTest;

// The run starts at cell 5 * 80 + 78 = 478 and takes cells 478 to 481, which are columns 78 and 79
// of row 5 and columns 0 and 1 of row 6. Four cells of a character and an attribute byte make the
// 8 changed bytes.
TEST_F(CellsTest, PutCRunGoesOnAtTheNextRowAndTheCursorStaysAtItsStart) {
  const Memory before = Snapshot();
  scr.PutC(78, 5, 'x', 7, 15, 4, 0);
  EXPECT_EQ(Changed(before).size(), 8u);
  for (auto [col, row] : {std::pair{78, 5}, {79, 5}, {0, 6}, {1, 6}}) EXPECT_EQ(At(0, col, row), (Cell{'x', 0x7F}));
  EXPECT_EQ(scr.video().cursor[0].left, 78);
  EXPECT_EQ(scr.video().cursor[0].top, 5);
}

// Each page has a cursor of its own, so page 0's must stay at its start while page 2's moves.
TEST_F(CellsTest, PutCWithCountZeroOnlyMovesTheCursorOfItsPage) {
  const Memory before = Snapshot();
  scr.PutC(33, 44, 'x', 7, 15, 0, 2);
  EXPECT_TRUE(Changed(before).empty());
  EXPECT_EQ(scr.video().cursor[2].left, 33);
  EXPECT_EQ(scr.video().cursor[2].top, 44);
  EXPECT_EQ(scr.video().cursor[0].left, 0);
  EXPECT_EQ(scr.video().cursor[0].top, 0);
}

// A write that would leave the page's 4000 cells is dropped there: it never
// reaches the next page, the bytes between pages or memory outside the
// window.
TEST_F(CellsTest, WritesOutsideThePageAreDropped) {
  struct Case {
    const char* what;
    int left, top, count, page;
    std::vector<std::pair<int, int>> written;  // (left, top) on `page`
  };
  // A cell's number is top * 80 + left, and each cell of a run is checked by itself. With left -1
  // and top 7 the run starts at 559, column 79 of row 6. With left -2 and top 0 it covers cells -2
  // to 1: the first two are dropped but still use up the count.
  const std::vector<Case> cases = {
      {"run past the last cell of page 0", 78, 49, 5, 0, {{78, 49}, {79, 49}}},
      {"run past the last cell of page 3", 79, 49, 3, 3, {{79, 49}}},
      {"whole page count from the middle", 0, 25, kPageCells, 1, {}},  // filled below
      {"row past the page", 0, 50, 10, 1, {}},
      {"large row", 5, 120, 1, 2, {}},
      {"negative row", 3, -1, 2, 1, {}},
      {"negative column reaching into the page", -2, 0, 4, 1, {{0, 0}, {1, 0}}},
      {"negative column on a lower row", -1, 7, 2, 1, {{79, 6}, {0, 7}}},
      {"page 4", 0, 0, 10, 4, {}},
      {"page -1", 0, 0, 10, -1, {}},
      {"page 127", 0, 0, 10, 127, {}},
      {"negative count", 10, 10, -5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillPattern();
    const Memory before = Snapshot();
    scr.PutC(c.left, c.top, '#', 1, 14, c.count, c.page);
    std::vector<int> expected;
    // This run covers cells 2000 to 5999, of which 2000 to 3999 are on the page; too many to list
    // in the table.
    if (c.count == kPageCells)
      for (int cell = 25 * kColumns; cell < kPageCells; ++cell) expected.push_back(c.page * kPageStride + cell * 2);
    for (auto [col, row] : c.written) expected.push_back(Offset(c.page, col, row));
    std::vector<int> expected_bytes;
    // Both bytes of a cell are expected to change. The offsets are sorted because the comparison
    // below depends on their order.
    for (int off : expected) expected_bytes.insert(expected_bytes.end(), {off, off + 1});
    std::sort(expected_bytes.begin(), expected_bytes.end());
    EXPECT_EQ(Changed(before), expected_bytes);
    for (int off : expected) {
      EXPECT_EQ(scr.video().memory[off], '#');
      // Background 1 and foreground 14 give 1 * 16 + 14 = 1Eh.
      EXPECT_EQ(scr.video().memory[off + 1], 0x1E);
    }
  }
}

// Unlike PutC, which leaves the cursor at the start of its run, PutString moves it along: three
// characters from column 10 end at column 12.
TEST_F(CellsTest, PutStringLeavesTheCursorOnItsLastCharacter) {
  scr.PutString(10, 3, "abc", 4, 14, 1);
  EXPECT_EQ(Text(1, 10, 3, 3), "abc");
  for (int col = 10; col <= 12; ++col) EXPECT_EQ(At(1, col, 3).attr, 0x4E);
  EXPECT_EQ(At(1, 13, 3).attr, Snapshot()[Offset(1, 13, 3) + 1]);
  EXPECT_EQ(scr.video().cursor[1].left, 12);
  EXPECT_EQ(scr.video().cursor[1].top, 3);
}

TEST_F(CellsTest, EmptyPutStringChangesNothingNotEvenTheCursor) {
  // The cursor is put somewhere other than the string's position, so that a move to (10, 3) would
  // show.
  scr.CursorPos(40, 20, 1);
  const Memory before = Snapshot();
  scr.PutString(10, 3, "", 4, 14, 1);
  EXPECT_TRUE(Changed(before).empty());
  EXPECT_EQ(scr.video().cursor[1].left, 40);
  EXPECT_EQ(scr.video().cursor[1].top, 20);
}

TEST_F(CellsTest, PutStringWritesCharactersAbove7FhUnchanged) {
  scr.PutString(0, 0, "\xDA\xC4\xB0\xFF", 7, 0, 0);
  EXPECT_EQ(Text(0, 0, 0, 4), "\xDA\xC4\xB0\xFF");
}

// The string starts at cell 49 * 80 + 78 = 3998, so "a" and "b" take the last two cells and "c"
// and "d" are dropped.
TEST_F(CellsTest, PutStringPastTheLastCellIsDropped) {
  const Memory before = Snapshot();
  scr.PutString(78, 49, "abcd", 7, 0, 2);
  EXPECT_EQ(Text(2, 78, 49, 2), "ab");
  EXPECT_EQ(Changed(before).size(), 4u);
}

TEST_F(CellsTest, AttributeIsBackgroundTimesSixteenPlusForeground) {
  struct Case {
    int back, fore;
    uint8_t attr;
  };
  // Foreground 132 is above 15 and is not cut down: 1 * 16 + 132 = 148 = 94h.
  for (const Case& c : {Case{7, 15, 0x7F}, {4, 14, 0x4E}, {1, 11, 0x1B}, {1, 132, 0x94}, {0, 8, 0x08},
                        {7, 0, 0x70}, {7, 8, 0x78}, {0, 0, 0x00}}) {
    // The two writers use neighbouring cells, so that neither result covers the other.
    scr.PutC(0, 0, 'z', c.back, c.fore, 1, 0);
    scr.PutString(1, 0, "z", c.back, c.fore, 0);
    EXPECT_EQ(At(0, 0, 0).attr, c.attr) << c.back << "," << c.fore;
    EXPECT_EQ(At(0, 1, 0).attr, c.attr) << c.back << "," << c.fore;
  }
}

TEST_F(CellsTest, WritingAHiddenPageShowsNothingUntilItIsMadeVisible) {
  scr.SetActivePage(0);
  // A copy is needed, since the delay presents again and the comparison must be with what was
  // shown before the write.
  const std::vector<uint8_t> page0 = platform.shown;
  scr.PutString(5, 5, "hidden", 7, 0, 1);
  scr.Delay(1);  // presents again
  EXPECT_EQ(platform.shown, page0);
  scr.SetActivePage(1);
  EXPECT_EQ(platform.shown[(5 * kColumns + 5) * 2], 'h');
}

}  // namespace
}  // namespace terevox
