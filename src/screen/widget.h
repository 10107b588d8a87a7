// Widgets and the one modal loop. A widget is a rectangle of cells that
// draws itself and handles events; a modal loop reads an event, hands it to
// its widgets and lets the one that took it redraw, until one closes it.
// Keys (and resizes) go to the widgets in order; a mouse event to the widget
// under its cell, which the rectangles tell.
#pragma once

#include <cstdint>
#include <span>

#include "screen/event.h"
#include "screen/video.h"

namespace terevox {

class Screen;

// Cells from (left, top) to (right, bottom), both included. The empty
// rectangle holds no cell.
struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  // `width` cells of one row (or `height` rows) from (left, top).
  static constexpr Rect Cells(int left, int top, int width, int height = 1) {
    return {left, top, left + width - 1, top + height - 1};
  }
  // The cells a text takes from (left, top).
  static constexpr Rect OfText(int left, int top, const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return Cells(left, top, n);
  }
  constexpr int width() const { return right - left + 1; }
  constexpr int height() const { return bottom - top + 1; }
  constexpr bool empty() const { return right < left || bottom < top; }
  constexpr bool Contains(int column, int row) const {
    return column >= left && column <= right && row >= top && row <= bottom;
  }
  // The smallest rectangle holding both.
  constexpr Rect Union(const Rect& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {left < other.left ? left : other.left, top < other.top ? top : other.top,
            right > other.right ? right : other.right, bottom > other.bottom ? bottom : other.bottom};
  }
  bool operator==(const Rect&) const = default;
};

// What a widget did with an event.
enum class Reply : uint8_t {
  kIgnored,  // not its event: the loop offers a key to the next widget
  kHandled,  // taken; the widget drew what changed itself
  kRedraw,   // taken; the loop draws the widget whole
  kClose,    // taken; the modal loop ends
};

class Widget {
 public:
  explicit Widget(Rect area = {}) : area_(area) {}
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // The cells a click on the widget lands in.
  const Rect& area() const { return area_; }
  // Draws the whole widget.
  virtual void Draw(Screen& scr) = 0;
  virtual Reply Handle(Screen& scr, const Event& event) = 0;

 protected:
  Rect area_;
};

// A rectangle where a click does what a key does to another widget: a key
// named on the screen, or the space around a panel that a click leaves.
// It draws nothing of its own; asked to redraw, it draws its target.
class ClickAsKey : public Widget {
 public:
  ClickAsKey(Rect area, uint16_t key, Widget& target) : Widget(area), key_(key), target_(target) {}
  void Draw(Screen& scr) override { target_.Draw(scr); }
  Reply Handle(Screen& scr, const Event& event) override {
    return event.IsClick() ? target_.Handle(scr, Event::Key(key_)) : Reply::kIgnored;
  }

 private:
  uint16_t key_;
  Widget& target_;
};

// Every cell of the screen.
inline constexpr Rect kWholeScreen = {0, 0, kColumns - 1, kRows - 1};

// The widget under a cell: of those whose rectangle holds it, the last in
// the list (drawn last, so on top); nullptr over none.
Widget* HitTest(std::span<Widget* const> widgets, int column, int row);

// Which widget an event goes to, and what it replied: a key or a resize to
// each widget in order until one takes it, a mouse event to the widget under its cell
// only. nullptr when none took it.
struct Dispatched {
  Widget* widget = nullptr;
  Reply reply = Reply::kIgnored;
};
Dispatched Dispatch(Screen& scr, std::span<Widget* const> widgets, const Event& event);

// The modal loop: reads an event (showing the screen first), dispatches it,
// draws the widget that asked for it, until a widget closes the loop; that
// widget is returned.
Widget* RunModal(Screen& scr, std::span<Widget* const> widgets);
inline Widget* RunModal(Screen& scr, Widget& widget) {
  Widget* const one[] = {&widget};
  return RunModal(scr, one);
}

}  // namespace terevox
