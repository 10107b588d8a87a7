/*
 * Runs a modal list over a copy of the active page, so the page below is never drawn on.
 * ChooseName sets up that copy and the list, and the modal loop then feeds events to the list
 * until one closes it. The list keeps a choice and a first visible row, which key and wheel moves
 * change together so that the choice stays in view. The result is read from the list only after
 * the loop ends.
 */
#include "app/name_list.h"

#include <algorithm>

#include "screen/widget.h"

namespace terevox {

namespace {

// Below the field, within the 24 rows every terminal shows.
constexpr int kListLeft = 10, kListRight = 69, kListTop = 13;
constexpr int kMaxRows = 8;
constexpr int kNameLeft = kListLeft + 2;
// Columns 12 to 67, so 56 cells.
constexpr int kNameCells = kListRight - 1 - kNameLeft;

class MatchList : public Widget {
 public:
  MatchList(const std::vector<std::string>& matches, size_t shown_from, int page)
      : Widget(Frame(matches.size())), matches_(matches), shown_from_(shown_from), page_(page) {}

  void Draw(Screen& scr) override {
    scr.DrawWin3D_UP(area_.left, area_.top, area_.right, area_.bottom, SingleBar, 0, page_);
    for (int row = 0; row < Rows(); ++row) {
      const size_t at = first_ + static_cast<size_t>(row);
      // The start is capped at the name's length because substr throws when it is past the end.
      std::string name = at < matches_.size() ? matches_[at].substr(std::min(shown_from_, matches_[at].size())) : "";
      // Cuts a long name and pads a short one, so the highlight bar has one width and a redraw
      // covers the old text.
      name.resize(kNameCells, ' ');
      const bool on = at == choice_;
      scr.PutString(kNameLeft - 1, area_.top + 1 + row, (" " + name).c_str(), on ? 1 : 7, on ? 15 : 0, page_);
    }
  }

  Reply Handle(Screen&, const Event& event) override {
    if (event.IsClick()) {
      const int row = event.row - area_.top - 1;
      if (row < 0 || row >= Rows()) return Reply::kIgnored;
      const size_t at = first_ + static_cast<size_t>(row);
      if (at >= matches_.size()) return Reply::kIgnored;
      choice_ = at;
      taken_ = true;
      return Reply::kClose;
    }
    if (event.IsWheel()) return Move(event.button == Event::Button::kWheelUp ? -1 : 1);
    if (!event.IsKey()) return Reply::kIgnored;
    const uint16_t key = event.key;
    if (key == KEY_ESC) return Reply::kClose;
    if (key == KEY_ENTER) {
      taken_ = true;
      return Reply::kClose;
    }
    const struct {
      int key;
      long step;
    } kMoves[] = {
        {pc::kUp, -1},          {pc::kPadUp, -1},          {pc::kDown, 1},           {pc::kPadDown, 1},
        {pc::kPgUp, -kMaxRows}, {pc::kPadPgUp, -kMaxRows}, {pc::kPgDn, kMaxRows},    {pc::kPadPgDn, kMaxRows},
        {pc::kHome, -1L << 30}, {pc::kPadHome, -1L << 30}, {pc::kEnd, 1L << 30},     {pc::kPadEnd, 1L << 30},
    };
    for (const auto& m : kMoves)
      if (key == pc::KeyWord(m.key)) return Move(m.step);
    return Reply::kIgnored;
  }

  bool taken() const { return taken_; }
  size_t choice() const { return choice_; }

 private:
  // Three matches give a bottom border at row 17 and three inner rows; eight or more give row 22.
  static Rect Frame(size_t count) {
    const int rows = static_cast<int>(std::min<size_t>(count, kMaxRows));
    return {kListLeft, kListTop, kListRight, kListTop + rows + 1};
  }
  int Rows() const { return area_.height() - 2; }
  Reply Move(long step) {
    const long last = static_cast<long>(matches_.size()) - 1;
    // Needs at least one match, or the upper bound would be -1. The huge Home and End steps are
    // cut here to the first and last match.
    choice_ = static_cast<size_t>(std::clamp(static_cast<long>(choice_) + step, 0L, last));
    if (choice_ < first_) first_ = choice_;
    // Scrolls just far enough: with 8 rows, choice 9 makes match 2 the first shown.
    if (choice_ >= first_ + static_cast<size_t>(Rows())) first_ = choice_ + 1 - static_cast<size_t>(Rows());
    return Reply::kRedraw;
  }

  const std::vector<std::string>& matches_;
  size_t shown_from_;
  int page_;
  size_t choice_ = 0;
  size_t first_ = 0;  // the match on the list's first row
  bool taken_ = false;
};

}  // namespace

bool ChooseName(Screen& scr, const std::vector<std::string>& matches, size_t shown_from, std::string& chosen) {
  // The list relies on this: its moves clamp to the last index.
  if (matches.empty()) return false;
  const int from = scr.GetActivePage();
  const int page = from + 1;
  scr.CopyPage(page, from, kPageBytes);
  MatchList list(matches, shown_from, page);
  list.Draw(scr);
  scr.SetActivePage(page);
  scr.CursorArt(-1, -1, 0);
  ClickAsKey around(kWholeScreen, KEY_ESC, list);
  Widget* const widgets[] = {&around, &list};
  RunModal(scr, widgets);
  scr.CursorArt(14, 15, 0);
  // Esc and Enter both close the list, so only this flag tells them apart; `chosen` is left
  // untouched on Esc.
  if (!list.taken()) return false;
  chosen = matches[list.choice()];
  return true;
}

}  // namespace terevox
