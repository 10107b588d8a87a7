// Page 3 in 24-bit or 256 colours, or with 8 colours in its cells' text
// colours, the bright ones bold (curses has a pair too few for all 64
// combinations with bold, and page 3 needs every one: yellow on brown as
// much as dark grey on black). Curses knows only its pairs of the text
// colours, so this page goes out as escape sequences of its own,
// straight to the terminal, diffed against the last page 3 frame. Curses is
// then told that the cursor's place is unknown, and the first frame of
// another page is repainted whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/video.h"

namespace terevox {

class RichRenderer {
 public:
  // 24, 256, 8, or 16 when page 3 is drawn like every page.
  void SetDepth(int depth) { depth_ = depth; }
  int depth() const { return depth_; }
  bool Takes(const Video& video) const { return depth_ != 16 && video.active_page == kRichPage; }

  // The escape sequences for the cells of page 3 that changed since the last
  // call (all of them with full), within rows x cols. reset follows them: it
  // leaves the terminal's attributes as curses believes them to be.
  std::string Frame(const Video& video, bool full, int rows, int cols, std::string_view reset);
  void Forget() { valid_ = false; }

 private:
  struct Shown {
    uint8_t character = 0, attribute = 0;
    RgbCell rgb;
    bool operator==(const Shown&) const = default;
  };
  // A cell's colour: 24-bit, or one of the terminal's own 16 (ANSI order).
  struct Colour {
    Rgb rgb;
    int palette = -1;
    bool operator==(const Colour&) const = default;
  };
  void AppendColours(std::string& out, Colour fore, Colour back, bool blink) const;

  int depth_ = 16;
  std::vector<Shown> shown_ = std::vector<Shown>(kPageCells);
  bool valid_ = false;
};

}  // namespace terevox
