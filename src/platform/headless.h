// A platform without a terminal, for tests: key words and mouse events come
// from a script,
// console output and the exit status are recorded, every presented frame's
// visible page can be inspected.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "screen/platform.h"
#include "screen/video.h"

namespace terevox {

// Thrown by Exit so that a test gets control back.
struct ProgramExit {
  int status;
};
// Thrown by ReadEvent when the script has nothing left.
struct KeysExhausted {};

class HeadlessPlatform : public Platform {
 public:
  bool can_show_8x50 = true;
  std::string refusal_reason;  // given when can_show_8x50 is false
  bool in_text_screen = false;

  // Keys still to be read; keys queued with TypeAhead count as typed ahead
  // (FlushKeys drops them), keys queued with Press arrive one per ReadEvent
  // call, each only after the program asked for input.
  std::deque<uint16_t> script;
  std::deque<uint16_t> typed_ahead;
  void Press(std::initializer_list<uint16_t> keys) { script.insert(script.end(), keys); }
  void Press(uint16_t key) { script.push_back(key); }
  void TypeAhead(uint16_t key) { typed_ahead.push_back(key); }
  // A key event joins the script; a mouse event arrives after the keys
  // pressed before it (or as soon as no key is left).
  void Press(const Event& event);
  // The window takes a new size as a mouse event would arrive: when it is
  // read, VisibleRows and VisibleColumns give the new size and the program
  // gets a resize event.
  void Resize(int rows, int columns);
  void Press(std::initializer_list<Event> events) {
    for (const Event& e : events) Press(e);
  }

  std::string console;
  std::string errors;  // standard error
  std::vector<int> delays;
  int presents = 0;
  // The visible page (8000 bytes) and cursor as last presented.
  std::vector<uint8_t> shown;
  // Page 3's 24-bit colours as last presented; empty when another page was.
  std::vector<RgbCell> shown_rich;
  int rich_depth = 24;
  int visible_rows = kRows;
  int visible_columns = kColumns;
  int RichDepth() const override { return rich_depth; }
  int VisibleRows() const override { return visible_rows; }
  int VisibleColumns() const override { return visible_columns; }
  bool shown_cursor_visible = false;
  CursorPosition shown_cursor{};
  // Called before each key is handed out, e.g. to check invariants;
  // before_event before every event, key or mouse.
  std::function<void(uint16_t)> before_key;
  std::function<void(const Event&)> before_event;
  // Called after each delay is recorded, e.g. to type keys during the wait.
  std::function<void(int)> during_delay;

  bool Enter8x50() override {
    in_text_screen = can_show_8x50;
    return can_show_8x50;
  }
  void LeaveTextScreen() override { in_text_screen = false; }
  void Present(const Video& video) override;
  Event ReadEvent() override;
  void FlushKeys() override { typed_ahead.clear(); }
  // Keys typed ahead are searched, as the terminal's queue is.
  bool TakeTypedKey(uint16_t key) override;
  int beeps = 0;
  void Beep() override { ++beeps; }
  void Delay(int milliseconds) override {
    delays.push_back(milliseconds);
    if (during_delay) during_delay(milliseconds);
  }
  std::string RefusalReason() const override { return refusal_reason; }
  void WriteConsole(std::string_view bytes) override { console.append(bytes); }
  void WriteError(std::string_view bytes) override { errors.append(bytes); }
  [[noreturn]] void Exit(int status) override { throw ProgramExit{status}; }

 private:
  struct Pending {
    long keys_before;  // keys of the script to be read before it
    Event event;
    int rows = 0, columns = 0;  // a resize: the window's new size
  };
  std::deque<Pending> mouse_;  // mouse events and resizes
  long keys_read_ = 0;
};

}  // namespace terevox
