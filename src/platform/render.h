// Drawing the visible page through curses: code page 437 glyphs in their
// Unicode form, the attribute's colours as the terminal can show them, the
// cursor, and only the cells that changed since the last frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render_rich.h"
#include "screen/video.h"

namespace terevox {

// The least window that can show the screen: all 80 columns, and rows 0 to 23,
// where every window of the program lies.
inline constexpr int kMinimumRows = 24;

class TerminalRenderer {
 public:
  // The escape sequence that makes the cursor an underline; empty when the
  // terminal cannot choose its cursor's shape.
  void SetCursorStyle(std::string style) { cursor_style_ = std::move(style); }
  // After curses has started: pairs for the colours the terminal has, and
  // how page 3's 24-bit colours can be shown (truecolour: the description
  // says the terminal takes them as they are; COLORTERM may say so too).
  void SetUpColours(bool truecolour);
  // 8 colours show page 3 in its cells' text colours, as 16 do.
  int rich_depth() const { return std::max(16, rich_.depth()); }
  // Nothing is known about what the terminal shows (a fresh start, a stop).
  void Forget();
  void ForgetCursor() { shown_cursor_ = kCursorUnknown; }

  // Draws the cells of the visible page that differ from the last frame;
  // full draws them all and sets the cursor again.
  void Draw(const Video& video, bool full);
  // Clears the terminal and draws the whole page.
  void Redraw(const Video& video);
  // Takes the window's new size; false when it is too small for the screen.
  bool Resize(int rows, int cols);
  // The notice that stands in for the screen while the window is too small.
  void ShowTooSmall();

 private:
  static constexpr int kCursorHidden = -1;
  static constexpr int kCursorUnknown = -2;
  void ShowCursor(const Video& video, bool force);
  void DrawRich(const Video& video, bool full);

  // How the terminal shows an attribute: curses attributes and colour pair,
  // and whether the character is left out.
  struct Look {
    unsigned attrs;  // attr_t
    short pair;
    bool blank;
  };
  Look LookOf(uint8_t attribute) const;

  // 16 colours and a pair per attribute, 8 colours with bold for bright, or
  // none.
  enum class Colours { k16, k8, kNone } colours_ = Colours::kNone;
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(kPageBytes);
  bool shown_valid_ = false;
  int shown_cursor_ = kCursorUnknown;  // else row * 80 + column
  std::string cursor_style_;
  RichRenderer rich_;
  bool on_rich_page_ = false;  // the terminal shows what curses does not know
  std::string rich_reset_;     // the attributes curses believes in after a frame
};

}  // namespace terevox
