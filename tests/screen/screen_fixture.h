// A screen over the headless platform whose whole video memory, the bytes
// between the pages included, starts out as a known pattern, so that a test
// can tell exactly which bytes a routine wrote.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/headless.h"
#include "screen/screen.h"

namespace terevox {

struct Cell {
  uint8_t ch;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cell& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "{%02Xh, attr %02Xh}", c.ch, c.attr);
  return os << buf;
}

class ScreenTest : public testing::Test {
 protected:
  using Memory = std::array<uint8_t, kVideoBytes>;

  HeadlessPlatform platform;
  Screen scr{platform};

  ScreenTest() { FillPattern(); }

  // Every byte differs from its neighbours and from the values the toolkit
  // writes (attributes 08h, 70h, 78h, 7Fh; blanks 20h and frame characters).
  void FillPattern() {
    Memory& m = scr.video().memory;
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
    for (size_t i = 1; i < m.size(); i += 2) m[i] = static_cast<uint8_t>(0x11 + (i / 2) % 5);
  }
  Memory Snapshot() const { return scr.video().memory; }

  Cell At(int page, int left, int top) const {
    return {scr.video().Char(page, left, top), scr.video().Attr(page, left, top)};
  }
  static Cell At(const Memory& m, int page, int left, int top) {
    const size_t i = static_cast<size_t>(page * kPageStride + (top * kColumns + left) * 2);
    return {m[i], m[i + 1]};
  }
  // The text of `length` cells of one row.
  std::string Text(int page, int left, int top, int length) const {
    std::string s;
    for (int n = 0; n < length; ++n) s += static_cast<char>(scr.video().Char(page, left + n, top));
    return s;
  }

  // Offsets of all bytes that differ from `before`.
  std::vector<int> Changed(const Memory& before) const {
    std::vector<int> out;
    const Memory& now = scr.video().memory;
    for (int i = 0; i < kVideoBytes; ++i)
      if (now[i] != before[i]) out.push_back(i);
    return out;
  }
  static int Offset(int page, int left, int top) { return page * kPageStride + (top * kColumns + left) * 2; }
};

}  // namespace terevox
