// The one pattern of both line editors (the file windows' name field and the
// label name field): a zero-ended buffer, an edit column and a buffer index
// that move together, characters of code 32 or more typed at the column until
// the field is full, Backspace taking the last one away.
#pragma once

#include "screen/screen.h"

namespace terevox {

struct EditField {
  int first_column;  // where the first character goes
  int end_column;    // the column after the last character that fits
  int top;
  int page;
  int back;
  int fore;
};

// Handles the key just read if it types or erases a character; false for any
// other key. `left` and `pos` are the program state's column and index, of
// whatever width it keeps them in. A character that code page 437 lacks is
// refused with the bell: the field never holds less than what was typed.
// The grey cursor and editing keys report character code E0h with a scan
// code; they are keys, not the character "α".
template <class Column, class Index>
bool EditFieldKey(Screen& scr, const EditField& field, char* buffer, Column& left, Index& pos) {
  if (scr.KeyWordSize == KEY_NOT_IN_CODE_PAGE) {
    scr.platform().Beep();
    return true;
  }
  const bool grey_key = scr.KeyLowByte == 0xE0 && (scr.KeyWordSize >> 8) != 0;
  if (scr.KeyLowByte >= 32 && !grey_key) {
    if (left >= field.end_column) {
      // Full: the character is dropped, the cursor rests behind the field.
      left = static_cast<Column>(field.end_column);
      scr.CursorPos(field.end_column, field.top, field.page);
    } else {
      scr.PutC(left, field.top, scr.KeyLowByte, field.back, field.fore, 1, field.page);
      ++left;
      scr.CursorPos(left, field.top, field.page);
      buffer[pos] = static_cast<char>(scr.KeyLowByte);
      ++pos;
    }
    return true;
  }
  if (scr.KeyWordSize == KEY_BACKSPACE) {
    --left;
    --pos;
    if (left <= field.first_column) {
      left = static_cast<Column>(field.first_column);
      pos = 0;
    }
    scr.PutC(left, field.top, ' ', field.back, field.fore, 1, field.page);
    buffer[pos] = '\0';
    scr.CursorPos(left, field.top, field.page);
    return true;
  }
  return false;
}

}  // namespace terevox
