// One input of the user as the toolkit receives it: a key word, a mouse
// button pressed, released, dragged or a wheel turned over a cell, or the
// window resized. Keys keep the keyboard's word (scan code * 256 + character
// code); a mouse event names its cell, so that the widget under it can be
// found. A resize comes once the new size is visible (the platform has drawn
// the last frame again): only a page laid out for the window's size needs it.
#pragma once

#include <cstdint>

namespace terevox {

struct Event {
  enum class Kind : uint8_t { kKey, kMouse, kResize };
  enum class Button : uint8_t {
    kNone,  // a move with no button held, or a release that names none
    kLeft,
    kMiddle,
    kRight,
    kWheelUp,
    kWheelDown,
    kWheelLeft,
    kWheelRight,
    kOther,  // the extra buttons 8 to 11
  };
  enum class Action : uint8_t { kPress, kRelease, kDrag, kMove, kWheel };

  Kind kind = Kind::kKey;
  uint16_t key = 0;  // kKey only
  Button button = Button::kNone;
  Action action = Action::kPress;
  unsigned modifiers = 0;  // kMouse: the pc::Modifier bits held
  int column = 0;          // kMouse: the cell, counted from 0
  int row = 0;

  static constexpr Event Key(uint16_t word) {
    Event e;
    e.key = word;
    return e;
  }
  static constexpr Event Mouse(Button button, Action action, int column, int row, unsigned modifiers = 0) {
    Event e;
    e.kind = Kind::kMouse;
    e.button = button;
    e.action = action;
    e.column = column;
    e.row = row;
    e.modifiers = modifiers;
    return e;
  }
  static constexpr Event Resize() {
    Event e;
    e.kind = Kind::kResize;
    return e;
  }
  constexpr bool IsKey() const { return kind == Kind::kKey; }
  constexpr bool IsKey(uint16_t word) const { return kind == Kind::kKey && key == word; }
  constexpr bool IsMouse() const { return kind == Kind::kMouse; }
  constexpr bool IsResize() const { return kind == Kind::kResize; }
  // The left button pressed: what acts as a click. Its release, the other
  // buttons and moves act on nothing.
  constexpr bool IsClick() const { return kind == Kind::kMouse && button == Button::kLeft && action == Action::kPress; }
  constexpr bool IsWheel() const { return kind == Kind::kMouse && action == Action::kWheel; }
  bool operator==(const Event&) const = default;
};

}  // namespace terevox
