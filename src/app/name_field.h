// The file windows' name field: a line editor over a name of any length up to
// the system's path limit, shown through the field's 58 cells, which scroll
// so that the cursor stays in them. While a name fits, the field looks as
// the one-line editor always did: the characters from the first cell, the
// cursor after the last one (on the frame when all 58 are full).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/line_editor.h"
#include "screen/screen.h"

namespace terevox {

// The field: row 11 from column 11 to 69, the column after the 58th cell,
// on page 1 in the typing colours.
inline constexpr EditField kFileNameField = {{11, 11, 69, 11}, 1, 7, 11};

class NameField {
 public:
  // Room for the ending 0 of a path.
  static constexpr size_t kMaxLength = PATH_MAX - 1;

  explicit NameField(const EditField& field = kFileNameField) : field_(field) {}

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  // The first character the field shows.
  size_t scroll() const { return scroll_; }
  // The cursor's column on the screen.
  int CursorColumn() const { return field_.first_column() + static_cast<int>(cursor_ - scroll_); }

  // A new text with the cursor at its end, or nothing.
  void Set(std::string text);
  // The text before the cursor becomes `head` (a completion), the cursor
  // after it; false (and nothing changed) past the path limit.
  bool ReplaceHead(std::string_view head);
  // Characters typed at the cursor; false (and nothing taken) when the name
  // would pass the path limit.
  bool Insert(std::string_view characters);
  // Backspace: the character before the cursor; nothing at the start.
  void Backspace();
  // Delete: the character under the cursor; nothing at the end.
  void Delete();
  // Moves the cursor to a character index (clamped to the text).
  void MoveTo(size_t index);
  // Moves the cursor to the character shown in `column` (or after the last).
  void Click(int column) { MoveTo(scroll_ + static_cast<size_t>(column < field_.first_column() ? 0 : column - field_.first_column())); }

  // The field's cells, and the screen's cursor, as the text now stands.
  // Cells never written keep the window's colour, as the one-line editor
  // left them.
  void Draw(Screen& scr);
  // The program state's copy of what the field shows: its characters from
  // the first cell (ended by 0, the rest of the buffer 0), the cursor's index
  // in them and its column.
  template <size_t N>
  void Mirror(char (&buffer)[N], int16_t& left, int16_t& pos) const {
    const std::string shown = Shown();
    const size_t n = shown.size() < N - 1 ? shown.size() : N - 1;
    for (size_t i = 0; i < N; ++i) buffer[i] = i < n ? shown[i] : '\0';
    pos = static_cast<int16_t>(cursor_ - scroll_);
    left = static_cast<int16_t>(CursorColumn());
  }

 private:
  // The cells of the field, from first_column to end_column - 1.
  size_t Cells() const { return static_cast<size_t>(field_.end_column() - field_.first_column()); }
  std::string Shown() const { return text_.substr(scroll_, Cells()); }
  // Scrolls the least that puts the cursor in the field (or on its right
  // edge, after a full field's last character).
  void KeepCursorInView();

  EditField field_;
  std::string text_;
  size_t cursor_ = 0;
  size_t scroll_ = 0;
  size_t painted_ = 0;  // cells written in the typing colours so far
};

}  // namespace terevox
