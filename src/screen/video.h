// The text video memory: four 80 x 50 pages of character/attribute cells in
// one 32 KiB window, page k at offset k * 2040h, a cursor per page, one cursor
// shape and the visible page.
#pragma once

#include <array>
#include <cstdint>

#include "base/rgb.h"

namespace terevox {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 50;
inline constexpr int kPageCells = kColumns * kRows;  // 4000
inline constexpr int kPageBytes = kPageCells * 2;    // 8000
inline constexpr int kPageStride = 0x2040;
inline constexpr int kPageCount = 4;
inline constexpr int kVideoBytes = 0x8000;

struct CursorPosition {
  int8_t left = 0;
  int8_t top = 0;
};

// Page 3 only, beyond the VGA model: a cell may carry 24-bit colours. Its
// character and attribute stay in the page as for any cell; the attribute
// holds the nearest text colours, which is what a display without more
// colours shows.
inline constexpr int kRichPage = 3;
struct RgbCell {
  Rgb fore, back;
  bool set = false;
  bool operator==(const RgbCell&) const = default;
};

struct Video {
  std::array<uint8_t, kVideoBytes> memory{};
  std::array<CursorPosition, kPageCount> cursor{};
  int8_t active_page = 0;
  uint8_t cursor_start = 6;  // the shape a fresh text mode has
  uint8_t cursor_end = 7;
  std::array<RgbCell, kPageCells> rich{};  // page kRichPage's 24-bit colours

  static bool ValidPage(int page) { return page >= 0 && page < kPageCount; }
  uint8_t* Page(int page) { return memory.data() + page * kPageStride; }
  const uint8_t* Page(int page) const { return memory.data() + page * kPageStride; }
  uint8_t Char(int page, int left, int top) const { return Page(page)[(top * kColumns + left) * 2]; }
  uint8_t Attr(int page, int left, int top) const { return Page(page)[(top * kColumns + left) * 2 + 1]; }
  // Bit 5 of the start line switches the cursor off.
  bool CursorVisible() const { return (cursor_start & 0x20) == 0; }
};

inline constexpr uint8_t Attribute(int back, int fore) { return static_cast<uint8_t>(back * 16 + fore); }

}  // namespace terevox
