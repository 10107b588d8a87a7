// The one pattern of both line editors (the file windows' name field and the
// label name field): a zero-ended buffer, an edit column and a buffer index
// that move together, characters of code 32 or more typed at the column until
// the field is full, Backspace taking the last one away.
#pragma once

#include "screen/screen.h"
#include "screen/widget.h"

namespace terevox {

struct EditField {
  // One row: from where the first character goes (left) to the column after
  // the last character that fits (right), where the cursor rests when full.
  Rect area;
  int page;
  int back;
  int fore;
  constexpr int first_column() const { return area.left; }
  constexpr int end_column() const { return area.right; }
  constexpr int top() const { return area.top; }
};

// Handles the event if it is a key that types or erases a character; false
// for any other event. `left` and `pos` are the program state's column and index, of
// whatever width it keeps them in. A character that code page 437 lacks is
// refused with the bell: the field never holds less than what was typed.
// The grey cursor and editing keys report character code E0h with a scan
// code; they are keys, not the character "α".
template <class Column, class Index>
bool EditFieldKey(Screen& scr, const EditField& field, const Event& event, char* buffer, Column& left,
                  Index& pos) {
  if (!event.IsKey()) return false;
  if (event.key == KEY_NOT_IN_CODE_PAGE) {
    scr.platform().Beep();
    return true;
  }
  const uint8_t character = static_cast<uint8_t>(event.key & 0xFF);
  const bool grey_key = character == 0xE0 && (event.key >> 8) != 0;
  if (character >= 32 && !grey_key) {
    if (left >= field.end_column()) {
      // Full: the character is dropped, the cursor rests behind the field.
      left = static_cast<Column>(field.end_column());
      scr.CursorPos(field.end_column(), field.top(), field.page);
    } else {
      scr.PutC(left, field.top(), character, field.back, field.fore, 1, field.page);
      ++left;
      scr.CursorPos(left, field.top(), field.page);
      buffer[pos] = static_cast<char>(character);
      ++pos;
    }
    return true;
  }
  if (event.key == KEY_BACKSPACE) {
    --left;
    --pos;
    if (left <= field.first_column()) {
      left = static_cast<Column>(field.first_column());
      pos = 0;
    }
    scr.PutC(left, field.top(), ' ', field.back, field.fore, 1, field.page);
    buffer[pos] = '\0';
    scr.CursorPos(left, field.top(), field.page);
    return true;
  }
  return false;
}

}  // namespace terevox
