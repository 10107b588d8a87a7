// The texts of the main screen image as they stand before anything is chosen:
// one table for every test that checks a line of it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace terevox::testing_support {

struct MainScreenText {
  int row, col;
  const char* text;
  int hot;  // the column of the hot key letter, -1 for none
};

inline constexpr MainScreenText kMainScreenTexts[] = {
    {4, 37, "Converting Mode", 48},
    {4, 67, "Source Type", 74},
    {5, 3, "Inputfile.:", -1},
    {6, 3, "FileSize..:", -1},
    {6, 37, "( ) hole file", -1},
    {6, 67, "( ) byte", -1},
    {7, 37, "( ) special block converting", -1},
    {7, 67, "( ) word", -1},
    {8, 67, "( ) dword", -1},
    {9, 3, "Outputfile:", -1},
    {10, 3, "FileSize..:", -1},
    {11, 37, "Options for block-converting", 37},
    {11, 67, "Remarks", 67},
    {13, 37, "blocksize / X ->", -1},
    {14, 37, "blocksize / Y ->", -1},
    {15, 2, "Labelname:", 2},
    {15, 37, "blockspace    ->", -1},
    {16, 37, "blocknumber/X ->", -1},
    {17, 37, "blocknumber/Y ->", -1},
    {18, 37, "maxsize       ->", -1},
    {13, 60, "byte", -1},
    {14, 60, "byte", -1},
    {15, 60, "byte", -1},
    {16, 60, "byte", -1},
    {17, 60, "byte", -1},
    {18, 60, "byte", -1},
    {13, 67, "[ ] blkinfo", -1},
    {14, 67, "[ ] filesiz", -1},
    {15, 67, "[ ] date", -1},
    {16, 67, "[ ] filenam", -1},
    {17, 67, "[ ] label", -1},
  };

// The text that starts at (col, row).
inline std::string MainScreenTextAt(int col, int row) {
  for (const MainScreenText& t : kMainScreenTexts)
    if (t.row == row && t.col == col) return t.text;
  ADD_FAILURE() << "no main screen text at column " << col << ", row " << row;
  return {};
}

}  // namespace terevox::testing_support
