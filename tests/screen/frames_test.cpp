// Frames, shadows, buttons, the highlighted string and the progress bar.
#include <cmath>
#include <limits>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using FramesTest = ScreenTest;

constexpr uint8_t kWhite = 0x7F;  // light edge on light grey
constexpr uint8_t kDark = 0x78;   // dark edge on light grey
// Background 7 with foreground 0, the fill between the edges.
constexpr uint8_t kInside = 0x70;
constexpr uint8_t kShadow = 0x08;

// The expected cell of a raised frame (or, with `sunken`, a sunken one) at
// (col, row), for a frame with the given corners and characters.
Cell FrameCell(int col, int row, int left, int top, int right, int bottom, const char* chars, bool sunken) {
  // Sunken only exchanges the two edge colours; characters and inside stay the same, so one
  // function serves both kinds of frame.
  const uint8_t light = sunken ? kDark : kWhite, dark = sunken ? kWhite : kDark;
  // The line characters lie above 7Fh, where a plain char may be negative; the cast gives the byte
  // as it is in video memory.
  auto ch = [&](int n) { return static_cast<uint8_t>(chars[n]); };
  // Rows are tested before columns so that the corners get their own characters. The two corners
  // on the left are light and the two on the right dark, whichever row they are in.
  if (row == top) {
    if (col == left) return {ch(0), light};
    if (col == right) return {ch(1), dark};
    return {ch(4), light};
  }
  if (row == bottom) {
    if (col == left) return {ch(2), light};
    if (col == right) return {ch(3), dark};
    return {ch(4), dark};
  }
  if (col == left) return {ch(5), light};
  if (col == right) return {ch(5), dark};
  return {' ', kInside};
}

// The order FrameCell expects: top left, top right, bottom left, bottom right, horizontal,
// vertical.
constexpr const char* kDouble = "\xC9\xBB\xC8\xBC\xCD\xBA";
constexpr const char* kSingle = "\xDA\xBF\xC0\xD9\xC4\xB3";

TEST_F(FramesTest, RaisedDoubleFrameWithShadowEveryCellOfThePage) {
  const Memory before = Snapshot();
  scr.DrawWin3D_UP(6, 5, 73, 16, DoubleBar, 1, 1);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      Cell want = At(before, 1, col, row);
      if (col >= 6 && col <= 73 && row >= 5 && row <= 16) {
        // The shadow is the window moved one cell right and down, less the part the window covers.
        // So column 74 starts at row 6 and row 17 at column 7, while (74, 5) and (6, 17) keep
        // their attribute.
        want = FrameCell(col, row, 6, 5, 73, 16, kDouble, false);
      } else if ((col == 74 && row >= 6 && row <= 17) || (row == 17 && col >= 7 && col <= 74)) {
        want.attr = kShadow;  // the character under a shadow stays
      }
      ASSERT_EQ(At(1, col, row), want) << "column " << col << ", row " << row;
    }
  }
  // Nothing but page 1 changed.
  for (int off : Changed(before)) ASSERT_TRUE(off >= kPageStride && off < kPageStride + kPageBytes) << off;
}

TEST_F(FramesTest, OnlyShadowOneDrawsAShadow) {
  // The argument is not a truth value: 2, -1 and 127 must act like 0.
  for (int da_shadow : {0, 2, -1, 127}) {
    SCOPED_TRACE(da_shadow);
    FillPattern();
    const Memory before = Snapshot();
    scr.DrawWin3D_UP(10, 10, 20, 15, SingleBar, da_shadow, 0);
    for (int off : Changed(before)) {
      // The frame is on page 0, so half the byte offset is the cell number without taking off a
      // page start.
      const int cell = off / 2, col = cell % kColumns, row = cell / kColumns;
      ASSERT_TRUE(col >= 10 && col <= 20 && row >= 10 && row <= 15) << col << "," << row;
    }
  }
}

TEST_F(FramesTest, SunkenFrameSwapsExactlyTheLightAndDarkEdges) {
  // The same frame goes raised on page 1 and sunken on page 2, so that the two can be compared
  // cell by cell.
  scr.DrawWin3D_UP(3, 4, 30, 12, DoubleBar, 0, 1);
  scr.DrawWin3D_DOWN(3, 4, 30, 12, DoubleBar, 2);
  for (int row = 4; row <= 12; ++row) {
    for (int col = 3; col <= 30; ++col) {
      const Cell up = At(1, col, row), down = At(2, col, row);
      ASSERT_EQ(up.ch, down.ch) << col << "," << row;
      const uint8_t swapped = up.attr == kWhite ? kDark : up.attr == kDark ? kWhite : up.attr;
      ASSERT_EQ(down.attr, swapped) << col << "," << row;
      // Comparing the two frames alone would pass if both were wrong in the same way; this ties
      // them to fixed values.
      ASSERT_EQ(down, FrameCell(col, row, 3, 4, 30, 12, kDouble, true)) << col << "," << row;
    }
  }
}

TEST_F(FramesTest, SingleLineStyleAndUnknownStyle) {
  scr.DrawWin3D_DOWN(0, 0, 5, 3, SingleBar, 0);
  for (int row = 0; row <= 3; ++row)
    for (int col = 0; col <= 5; ++col)
      ASSERT_EQ(At(0, col, row), FrameCell(col, row, 0, 0, 5, 3, kSingle, true)) << col << "," << row;

  // A style other than 1 or 2 has no characters: nothing is drawn.
  FillPattern();
  const Memory before = Snapshot();
  scr.DrawWin3D_UP(0, 0, 5, 3, 3, 0, 0);
  scr.DrawWin3D_DOWN(0, 0, 5, 3, 0, 0);
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(FramesTest, ShadowLimitsTheRightEdgeAndKeepsCharacters) {
  struct Case {
    const char* what;
    int left, top, right, bottom;
    // Both ends are inclusive, so the loops below run zero times for columns 1 to 0.
    int first_col, last_col, first_row, last_row;  // darkened; empty when first > last
  };
  // The right edge is limited to column 79 first. Without that, column 80 of row 3 would be cell
  // 320, which is column 0 of row 4. With left 80 the limit leaves right below left, so nothing is
  // darkened. Rows are not wrapped either: of 48 to 60 only 48 and 49 exist.
  const std::vector<Case> cases = {
      {"right 80", 70, 3, 80, 4, 70, 79, 3, 4},
      {"right 127", 75, 0, 127, 0, 75, 79, 0, 0},
      {"right below left", 10, 3, 9, 4, 1, 0, 0, 0},
      {"bottom above top", 10, 3, 12, 2, 1, 0, 0, 0},
      {"left 80 is limited away", 80, 3, 80, 3, 1, 0, 0, 0},
      {"rows past the page", 0, 48, 2, 60, 0, 2, 48, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillPattern();
    const Memory before = Snapshot();
    scr.Shadow(c.left, c.top, c.right, c.bottom, 2);
    std::vector<int> expected;
    for (int row = c.first_row; row <= c.last_row; ++row)
      for (int col = c.first_col; col <= c.last_col; ++col) {
        // Only the odd byte, the attribute, is expected to change. The loops go row by row, so the
        // offsets are already in ascending order.
        expected.push_back(Offset(2, col, row) + 1);
        EXPECT_EQ(At(2, col, row), (Cell{At(before, 2, col, row).ch, kShadow}));
      }
    EXPECT_EQ(Changed(before), expected);
  }
}

TEST_F(FramesTest, ShadowOfAWindowAtTheScreenEdgeStaysOnThePage) {
  const Memory before = Snapshot();
  // The shadow would lie in column 80 and row 50, both off the page. A cell that wrapped round to
  // column 0 of the next row would fail the column check below.
  scr.DrawWin3D_UP(60, 40, 79, 49, DoubleBar, 1, 3);
  for (int off : Changed(before)) {
    ASSERT_GE(off, 3 * kPageStride);
    const int cell = (off - 3 * kPageStride) / 2;
    ASSERT_GE(cell % kColumns, 60);
    ASSERT_GE(cell / kColumns, 40);
  }
}

// Darkening moves the page's cursor as a side effect, here to the bottom right corner of the area.
TEST_F(FramesTest, ShadowCursorEndsOnTheLastCellDarkened) {
  scr.Shadow(5, 6, 9, 8, 1);
  EXPECT_EQ(scr.video().cursor[1].left, 9);
  EXPECT_EQ(scr.video().cursor[1].top, 8);
}

TEST_F(FramesTest, BothAndFlatFrames) {
  scr.DrawWin3D_BOTH(10, 10, 30, 20, SingleBar, 1, 0);
  EXPECT_EQ(At(0, 10, 10), (Cell{0xDA, kWhite}));
  EXPECT_EQ(At(0, 30, 20), (Cell{0xD9, kDark}));
  // The sunken frame lies one cell inside the raised one on every side, so 10 to 30 becomes 11 to
  // 29 and 10 to 20 becomes 11 to 19.
  for (int row = 11; row <= 19; ++row)
    for (int col = 11; col <= 29; ++col)
      ASSERT_EQ(At(0, col, row), FrameCell(col, row, 11, 11, 29, 19, kSingle, true)) << col << "," << row;
  EXPECT_EQ(At(0, 31, 11).attr, kShadow);

  scr.DrawWin(40, 30, 50, 35, 1, 14, DoubleBar, 1, 0);
  for (int row = 30; row <= 35; ++row)
    for (int col = 40; col <= 50; ++col) {
      Cell want = FrameCell(col, row, 40, 30, 50, 35, kDouble, false);
      // A flat frame has one attribute for edges and inside alike, 1 * 16 + 14 = 1Eh; only the
      // characters follow the raised pattern.
      want.attr = 0x1E;
      ASSERT_EQ(At(0, col, row), want) << col << "," << row;
    }
  EXPECT_EQ(At(0, 51, 31).attr, kShadow);
  EXPECT_EQ(At(0, 41, 36).attr, kShadow);
  // The shadow's bottom row begins one column right of the window's left edge, so column 40 stays
  // as it was.
  EXPECT_NE(At(0, 40, 36).attr, kShadow);
}

TEST_F(FramesTest, RaisedAndPressedButton) {
  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "raised");
    FillPattern();
    const Memory before = Snapshot();
    if (pressed) {
      scr.DrawButton_DOWN(35, 16, "   OK   ", 0, 4, 5, 2);
    } else {
      scr.DrawButton_UP(35, 16, "   OK   ", 0, 4, 5, 2);
    }
    // The range goes one cell beyond the button on each side, which also proves that it casts no
    // shadow.
    for (int row = 15; row <= 19; ++row)
      for (int col = 34; col <= 45; ++col) {
        Cell want = At(before, 2, col, row);
        if (col >= 35 && col <= 44 && row >= 16 && row <= 18) {
          // The width follows from the text: 8 characters plus two edges take columns 35 to 44.
          // The height is three rows.
          want = FrameCell(col, row, 35, 16, 44, 18, kSingle, pressed);
          if (row == 17 && col >= 36 && col <= 43) want = {static_cast<uint8_t>("   OK   "[col - 36]), kInside};
          // The hot character is counted from 1, so 5 is text index 4, at column 36 + 4 = 40. It
          // keeps the grey background: 7 * 16 + 4 = 74h.
          if (row == 17 && col == 40) want.attr = 0x74;  // the hot K in red
        }
        ASSERT_EQ(At(2, col, row), want) << col << "," << row;
      }
  }
}

TEST_F(FramesTest, ButtonHotCharacterOutsideTheTextIsNotDrawn) {
  // Positions count from 1, so for three characters 0 and 4 are the nearest values outside and -1
  // is further out.
  for (int n : {0, 4, -1}) {
    FillPattern();
    scr.DrawButton_UP(10, 10, "abc", 0, 4, n, 0);
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \xB3 escape.
    EXPECT_EQ(Text(0, 10, 11, 5), "\xB3" "abc\xB3");
    for (int col = 11; col <= 13; ++col) EXPECT_EQ(At(0, col, 11).attr, kInside) << n;
  }
}

// The highlighted position counts from 1 as for buttons: 1 picks "M" in column 20 and 4 picks "e"
// in column 23. Only the foreground differs, 12 instead of 15.
TEST_F(FramesTest, HighlightedString) {
  scr.PutS_CLight(20, 7, "Mode", 1, 15, 12, 1, 0);
  EXPECT_EQ(Text(0, 20, 7, 4), "Mode");
  EXPECT_EQ(At(0, 20, 7).attr, 0x1C);
  for (int col = 21; col <= 23; ++col) EXPECT_EQ(At(0, col, 7).attr, 0x1F);
  scr.PutS_CLight(20, 8, "Mode", 1, 15, 12, 4, 0);
  EXPECT_EQ(At(0, 23, 8), (Cell{'e', 0x1C}));
  EXPECT_EQ(At(0, 22, 8).attr, 0x1F);
}

TEST_F(FramesTest, ProgressBarFillsTruncatedShareWithoutClearingTheRest) {
  struct Case {
    float akt, whole;
    int cells;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The bar has 25 cells and the share is cut, not rounded: 2 of 3 gives 16.67 and fills 16, 99 of
  // 100 gives 24.75 and fills 24. An exact share such as 24 of 25 must not lose a cell to float
  // error.
  const std::vector<Case> cases = {
      {1, 3, 8},   {0, 3, 0},   {3, 3, 25},          {1, 2, 12},         {2, 3, 16},
      {1, 25, 1},  {24, 25, 24}, {99, 100, 24},      {1, 100, 0},        {500000, 1000000, 12},
      // Outside what the program passes: never more than the bar, never a
      // conversion out of range.
      {5, 3, 25},  {1, 0, 0},   {-1, 3, 0},          {inf, 1, 25},       {1e30f, 1, 25},
      {std::nanf(""), 1, 0},    {1, std::nanf(""), 0}, {1, inf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.akt << " of " << c.whole);
    FillPattern();
    const Memory before = Snapshot();
    // The fill leaves the cells behind it alone, so the whole bar is first reset to 70h.
    scr.ClearStatusBar(0);
    for (int col = 4; col <= 28; ++col) ASSERT_EQ(At(0, col, 42), (Cell{0xB0, 0x70}));
    scr.MakeStatusBar(c.akt, c.whole, 4, 0);
    // The colour goes into the background half, 4 * 16 + 7 = 47h, and the character B0h stays. For
    // 1 of 3 that is columns 4 to 11.
    for (int col = 4; col <= 28; ++col)
      ASSERT_EQ(At(0, col, 42), (Cell{0xB0, static_cast<uint8_t>(col < 4 + c.cells ? 0x47 : 0x70)})) << col;
    // The cells just before and after the bar show that neither the reset nor the fill runs over
    // its ends.
    EXPECT_EQ(At(0, 3, 42), At(before, 0, 3, 42));
    EXPECT_EQ(At(0, 29, 42), At(before, 0, 29, 42));
  }
}

TEST_F(FramesTest, ProgressBarKeepsCellsBehindTheFill) {
  // A full bar in colour 1, then a fifth in colour 4: 5 cells, columns 4 to 8, turn 47h and
  // columns 9 to 28 keep 17h.
  scr.MakeStatusBar(1, 1, 1, 0);
  scr.MakeStatusBar(1, 5, 4, 0);
  EXPECT_EQ(At(0, 8, 42).attr, 0x47);
  EXPECT_EQ(At(0, 9, 42).attr, 0x17);
  EXPECT_EQ(At(0, 28, 42).attr, 0x17);
}

}  // namespace
}  // namespace terevox
