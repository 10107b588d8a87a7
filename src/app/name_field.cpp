/*
 * Keeps the name being edited together with a cursor and a scroll offset, and paints the part that
 * shows. Edits change the text first and then bring the scroll back into line with the cursor.
 * Nothing reaches the screen until Draw is called, so a caller may make several changes before
 * showing them.
 */
#include "app/name_field.h"

#include <algorithm>

namespace terevox {

void NameField::Set(std::string text) {
  text_ = std::move(text);
  if (text_.size() > kMaxLength) text_.resize(kMaxLength);
  cursor_ = text_.size();
  KeepCursorInView();
}

bool NameField::Insert(std::string_view characters) {
  if (text_.size() + characters.size() > kMaxLength) return false;
  text_.insert(cursor_, characters);
  cursor_ += characters.size();
  KeepCursorInView();
  return true;
}

bool NameField::ReplaceHead(std::string_view head) {
  // The cursor is never past the text's end, so the unsigned subtraction cannot wrap.
  if (head.size() + text_.size() - cursor_ > kMaxLength) return false;
  text_.replace(0, cursor_, head);
  cursor_ = head.size();
  KeepCursorInView();
  return true;
}

void NameField::Backspace() {
  // Even at the start the first cell takes the typing colours' blank.
  painted_ = std::max<size_t>(painted_, 1);
  if (cursor_ == 0) return;
  text_.erase(--cursor_, 1);
  KeepCursorInView();
}

void NameField::Delete() {
  if (cursor_ < text_.size()) text_.erase(cursor_, 1);
}

void NameField::MoveTo(size_t index) {
  cursor_ = std::min(index, text_.size());
  KeepCursorInView();
}

void NameField::KeepCursorInView() {
  // Scrolled back while text before the cursor would fill cells left empty.
  scroll_ = std::min(scroll_, cursor_);
  // With 58 cells, cursor 60 and scroll 0 give scroll 2, which puts the cursor on column 69.
  if (cursor_ - scroll_ > Cells()) scroll_ = cursor_ - Cells();
}

void NameField::Draw(Screen& scr) {
  const std::string shown = Shown();
  const int top = field_.top();
  // The count never shrinks, so cells of a longer name shown earlier are overwritten with blanks.
  painted_ = std::max(painted_, shown.size());
  for (size_t i = 0; i < painted_; ++i) {
    const uint8_t c = i < shown.size() ? static_cast<uint8_t>(shown[i]) : ' ';
    scr.PutC(field_.first_column() + static_cast<int>(i), top, c, field_.back, field_.fore, 1, field_.page);
  }
  scr.CursorPos(CursorColumn(), top, field_.page);
}

}  // namespace terevox
