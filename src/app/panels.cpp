// The five option panels of the main screen: mode, type, remarks, block
// options and the label name field. Each edits the program state directly and
// redraws only its own lines on page 0. Each runs the modal loop over one
// widget whose lines are its rectangles; a click on a line chooses it, a
// click off the panel leaves it as Enter does.
#include <cstdio>
#include <cstring>

#include "app/line_editor.h"
#include "app/panel_lines.h"
#include "app/terevox.h"
#include "screen/widget.h"

namespace terevox {
namespace {

constexpr int kPanelPage = 0;
constexpr int kPanelBack = 7;
constexpr int kBlack = 0;
constexpr int kWhite = 15;
constexpr int kLightRed = 12;
constexpr int kLightCyan = 11;
constexpr uint8_t kMark = 254;  // the filled "■" of a chosen radio line

// One radio line: its code, its text without the mark and the cells the
// text takes. The mark goes into the second character, between the
// parentheses.
struct RadioLine {
  int8_t code;
  const char* text;
  Rect area;
  constexpr RadioLine(int8_t code, int left, int top, const char* text)
      : code(code), text(text), area(Rect::OfText(left, top, text)) {}
};

constexpr RadioLine kModeLines[] = {
    {MODE_WHOLEFILE, 37, 6, "( ) hole file"},
    {MODE_BLOCK, 37, 7, "( ) special block converting"},
};

constexpr RadioLine kTypeLines[] = {
    {TYPE_BYTE, 67, 6, "( ) byte"},
    {TYPE_WORD, 67, 7, "( ) word"},
    {TYPE_DWORD, 67, 8, "( ) dword"},
};

// The rectangle around all lines of a panel.
template <class Line, size_t N>
constexpr Rect Around(const Line (&lines)[N]) {
  Rect all;
  for (const Line& line : lines) all = all.Union(line.area);
  return all;
}

// The line of a table under a cell, or nullptr.
template <class Line, size_t N>
const Line* LineAt(const Line (&lines)[N], int column, int row) {
  for (const Line& line : lines)
    if (line.area.Contains(column, row)) return &line;
  return nullptr;
}

// Runs a panel's modal loop; around it, a click leaves it as Enter.
void RunPanel(Screen& scr, Widget& panel) {
  ClickAsKey around(kWholeScreen, KEY_ENTER, panel);
  Widget* const widgets[] = {&around, &panel};
  RunModal(scr, widgets);
}

template <size_t N>
const RadioLine* FindLine(const RadioLine (&lines)[N], int8_t code) {
  for (const RadioLine& line : lines)
    if (line.code == code) return &line;
  return nullptr;
}

void DrawRadioLine(Screen& scr, const RadioLine& line, bool chosen, int fore) {
  char text[32];
  std::snprintf(text, sizeof text, "%s", line.text);
  if (chosen) text[1] = static_cast<char>(kMark);
  scr.PutString(line.area.left, line.area.top, text, kPanelBack, fore, kPanelPage);
}

// Redraws every line of a radio box: the chosen one marked in white, the
// others unmarked in black. An unknown code draws nothing.
template <size_t N>
void ShowRadioBox(Screen& scr, const RadioLine (&lines)[N], int8_t chosen) {
  if (FindLine(lines, chosen) == nullptr) return;
  for (const RadioLine& line : lines) {
    const bool is_chosen = line.code == chosen;
    DrawRadioLine(scr, line, is_chosen, is_chosen ? kWhite : kBlack);
  }
}

// Redraws only the chosen line, marked, in the given colour: entering and
// leaving a radio box changes nothing else.
template <size_t N>
void DrawChosenLine(Screen& scr, const RadioLine (&lines)[N], int8_t chosen, int fore) {
  if (const RadioLine* line = FindLine(lines, chosen)) DrawRadioLine(scr, *line, true, fore);
}

// A radio box: the grey arrows step the choice through the box's lines,
// round at either end (in a box of two either arrow switches); Enter leaves
// it. A click chooses the line under it. Only the chosen line is redrawn on
// entry and on leaving.
template <size_t N, typename Choice>
class RadioBox : public Widget {
 public:
  RadioBox(const RadioLine (&lines)[N], Choice& choice) : Widget(Around(lines)), lines_(lines), choice_(choice) {}
  void Draw(Screen& scr) override { ShowRadioBox(scr, lines_, choice_); }
  Reply Handle(Screen& scr, const Event& event) override {
    if (event.IsClick()) {
      const RadioLine* line = LineAt(lines_, event.column, event.row);
      if (line == nullptr) return Reply::kIgnored;
      choice_ = static_cast<Choice>(line->code);
      return Reply::kRedraw;
    }
    if (event.IsKey(KEY_UP) || event.IsKey(KEY_DOWN)) {
      const bool up = event.key == KEY_UP;
      const RadioLine* line = FindLine(lines_, choice_);
      const size_t at = line != nullptr ? static_cast<size_t>(line - lines_) : (up ? 0 : N - 1);
      choice_ = static_cast<Choice>(lines_[(up ? at + N - 1 : at + 1) % N].code);
      return Reply::kRedraw;
    }
    if (event.IsKey(KEY_ENTER)) {
      DrawChosenLine(scr, lines_, choice_, kBlack);
      return Reply::kClose;
    }
    return Reply::kIgnored;
  }

 private:
  const RadioLine (&lines_)[N];
  Choice& choice_;
};

template <size_t N, typename Choice>
void RadioBoxControl(Screen& scr, const RadioLine (&lines)[N], Choice& choice) {
  DrawChosenLine(scr, lines, choice, kWhite);
  RadioBox<N, Choice> box(lines, choice);
  RunPanel(scr, box);
}

// A remark check box: its code, its switch, its texts and the cells they
// take (both texts are as long).
struct RemarkLine {
  int8_t code;
  int8_t ListingOptions::*remark_switch;
  const char* on_text;
  const char* off_text;
  Rect area;
  constexpr RemarkLine(int8_t code, int top, int8_t ListingOptions::*remark_switch, const char* on_text,
                       const char* off_text)
      : code(code),
        remark_switch(remark_switch),
        on_text(on_text),
        off_text(off_text),
        area(Rect::OfText(kRemarkLeft, top, on_text)) {}
  static constexpr int kRemarkLeft = 67;
};

constexpr RemarkLine kRemarkLines[] = {
    {REMARK_BLKINFO, 13, &ListingOptions::R_BlkInfo, "[X] blkinfo", "[ ] blkinfo"},
    {REMARK_FILESIZ, 14, &ListingOptions::R_FileSize, "[X] filesiz", "[ ] filesiz"},
    {REMARK_DATE, 15, &ListingOptions::R_Date, "[X] date", "[ ] date"},
    {REMARK_FILENAM, 16, &ListingOptions::R_FileName, "[X] filenam", "[ ] filenam"},
    {REMARK_LABEL, 17, &ListingOptions::R_LabelName, "[X] label", "[ ] label"},
};

const RemarkLine* FindRemark(int8_t code) {
  for (const RemarkLine& line : kRemarkLines)
    if (line.code == code) return &line;
  return nullptr;
}

// A block option's line: its label, then its five-digit value.
constexpr int kSettingLabelLeft = 37;
constexpr int kSettingValueLeft = 54;
constexpr int kSettingValueCells = 5;
struct SettingLine {
  int8_t code;
  const char* label;
  Rect area;  // the label and the value
  constexpr SettingLine(int8_t code, int top, const char* label)
      : code(code), label(label), area{kSettingLabelLeft, top, kSettingValueLeft + kSettingValueCells - 1, top} {}
  constexpr int top() const { return area.top; }
};

constexpr SettingLine kSettingLines[] = {
    {SETTING_BLOCKSIZE_X, 13, "blocksize / X ->"},   {SETTING_BLOCKSIZE_Y, 14, "blocksize / Y ->"},
    {SETTING_BLOCKSPACE, 15, "blockspace    ->"},    {SETTING_BLOCKNUMBER_X, 16, "blocknumber/X ->"},
    {SETTING_BLOCKNUMBER_Y, 17, "blocknumber/Y ->"}, {SETTING_MAXSIZE, 18, "maxsize       ->"},
};

const SettingLine* FindSetting(int8_t code) {
  for (const SettingLine& line : kSettingLines)
    if (line.code == code) return &line;
  return nullptr;
}

void DrawSettingLabels(Screen& scr, int8_t highlight) {
  for (const SettingLine& line : kSettingLines)
    scr.PutString(line.area.left, line.top(), line.label, kPanelBack, line.code == highlight ? kWhite : kBlack,
                  kPanelPage);
}

bool IsStepWheel(const Event& event) {
  return event.IsWheel() && (event.button == Event::Button::kWheelUp || event.button == Event::Button::kWheelDown);
}

// Codes of a cyclic panel: one step up or down, wrapping at either end.
int8_t StepCode(int8_t code, int8_t first, int8_t last, int direction) {
  if (direction < 0) return code <= first ? last : static_cast<int8_t>(code - 1);
  return code >= last ? first : static_cast<int8_t>(code + 1);
}

// The label field: row 15, columns 13 to 33; characters fill 13 to 32, 33
// is the cursor's column when the name is full.
constexpr EditField kLabelField = {{13, 15, 33, 15}, kPanelPage, kPanelBack, kLightCyan};

// The remarks panel: Up and Down choose a line, Space ticks it, Enter
// leaves with every line black again. A click chooses a line; on its box
// ("[X]") it ticks it as well.
class RemarksPanel : public Widget {
 public:
  explicit RemarksPanel(Terevox& t) : Widget(Around(kRemarkLines)), t_(t) {}
  void Draw(Screen&) override { t_.RemarkShow(t_.st.ConvertingRemark); }
  Reply Handle(Screen& scr, const Event& event) override {
    ProgramState& st = t_.st;
    if (event.IsClick()) {
      const RemarkLine* line = LineAt(kRemarkLines, event.column, event.row);
      if (line == nullptr) return Reply::kIgnored;
      st.ConvertingRemark = line->code;
      if (event.column < line->area.left + kCheckBoxCells) Toggle(*line);
      return Reply::kRedraw;
    }
    if (event.IsKey(KEY_UP) || event.IsKey(KEY_DOWN)) {
      st.ConvertingRemark =
          StepCode(st.ConvertingRemark, REMARK_BLKINFO, REMARK_LABEL, event.key == KEY_UP ? -1 : 1);
      return Reply::kRedraw;
    }
    if (event.IsKey(KEY_SPACE)) {
      if (const RemarkLine* line = FindRemark(st.ConvertingRemark)) Toggle(*line);
      return Reply::kRedraw;
    }
    if (event.IsKey(KEY_ENTER)) {
      DrawRemarkLines(scr, st, 0);
      return Reply::kClose;
    }
    return Reply::kIgnored;
  }

 private:
  static constexpr int kCheckBoxCells = 3;
  void Toggle(const RemarkLine& line) {
    int8_t& remark_switch = t_.st.options.*line.remark_switch;
    remark_switch = remark_switch == 1 ? 0 : 1;
  }
  Terevox& t_;
};

// The block options panel: Up and Down choose an option, keypad + and -
// step it by 1 (with Alt by 10), Enter leaves with every label black. A
// click chooses the option under it; the wheel over an option chooses it and
// steps it by 1.
class SettingsPanel : public Widget {
 public:
  explicit SettingsPanel(Terevox& t) : Widget(Around(kSettingLines)), t_(t) {}
  void Draw(Screen&) override { t_.SettingShow(t_.st.ConvertingSetting); }
  Reply Handle(Screen& scr, const Event& event) override {
    struct Step {
      uint16_t key;
      int8_t art;
      int16_t how_much;
    };
    static constexpr Step kSteps[] = {
        {KEY_PAD_PLUS, STEP_UP, 1},
        {KEY_PAD_MINUS, STEP_DOWN, 1},
        {KEY_ALT_PAD_PLUS, STEP_UP, 10},
        {KEY_ALT_PAD_MINUS, STEP_DOWN, 10},
    };
    ProgramState& st = t_.st;
    if (event.IsClick() || IsStepWheel(event)) {
      const SettingLine* line = LineAt(kSettingLines, event.column, event.row);
      if (line == nullptr) return Reply::kIgnored;
      st.ConvertingSetting = line->code;
      Draw(scr);
      if (event.IsWheel()) t_.SetSettings(event.button == Event::Button::kWheelUp ? STEP_UP : STEP_DOWN, 1);
      return Reply::kHandled;
    }
    if (event.IsKey(KEY_UP) || event.IsKey(KEY_DOWN)) {
      st.ConvertingSetting =
          StepCode(st.ConvertingSetting, SETTING_BLOCKSIZE_X, SETTING_MAXSIZE, event.key == KEY_UP ? -1 : 1);
      return Reply::kRedraw;
    }
    for (const Step& step : kSteps) {
      if (event.IsKey(step.key)) {
        t_.SetSettings(step.art, step.how_much);
        return Reply::kHandled;
      }
    }
    if (event.IsKey(KEY_ENTER)) {
      DrawSettingLabels(scr, 0);
      return Reply::kClose;
    }
    return Reply::kIgnored;
  }

 private:
  Terevox& t_;
};

// The label name field: typed characters and Backspace edit it, Enter
// leaves it with the cursor hidden.
class LabelField : public Widget {
 public:
  explicit LabelField(ProgramState& st) : Widget(kLabelField.area), st_(st) {}
  void Draw(Screen&) override {}
  Reply Handle(Screen& scr, const Event& event) override {
    if (EditFieldKey(scr, kLabelField, event, typed_, st_.OutPutLeft, st_.ArrayPosition)) {
      st_.options.ASM_LabelName = typed_;
      return Reply::kHandled;
    }
    if (event.IsKey(KEY_ENTER)) {
      scr.CursorArt(-1, -1, 0);
      return Reply::kClose;
    }
    return Reply::kIgnored;
  }

 private:
  ProgramState& st_;
  // What the field holds, zero-ended as the line editor keeps it (each
  // entry starts a new name); the label is set from it after every key.
  char typed_[30] = {};
};

}  // namespace

void DrawRemarkLines(Screen& scr, const ProgramState& st, int8_t highlight) {
  for (const RemarkLine& line : kRemarkLines) {
    const char* text = st.options.*line.remark_switch == 1 ? line.on_text : line.off_text;
    scr.PutString(line.area.left, line.area.top, text, kPanelBack, line.code == highlight ? kWhite : kBlack,
                  kPanelPage);
  }
}

void DrawSettingValue(Screen& scr, ProgramState& st, int8_t setting) {
  const SettingLine* line = FindSetting(setting);
  if (line == nullptr) return;
  st.FormatOptionInfo(setting);
  scr.PutString(kSettingValueLeft, line->top(), st.OptionsInfo.Field(setting), kPanelBack, kLightRed, kPanelPage);
}

void DrawDefaultMarks(Screen& scr) {
  for (const RadioLine* line : {FindLine(kModeLines, MODE_WHOLEFILE), FindLine(kTypeLines, TYPE_BYTE)})
    scr.PutC(line->area.left + 1, line->area.top, kMark, kPanelBack, kBlack, 1, kPanelPage);
}

void DrawStartChoices(Screen& scr, const ListingOptions& options) {
  const auto marks = [&](const auto& lines, int8_t chosen) {
    for (const RadioLine& line : lines)
      scr.PutC(line.area.left + 1, line.area.top, line.code == chosen ? kMark : ' ', kPanelBack, kBlack, 1,
               kPanelPage);
  };
  marks(kModeLines, options.ConvertingMode);
  marks(kTypeLines, options.ConvertingType);
  scr.PutString(kLabelField.area.left, kLabelField.area.top, options.ASM_LabelName.c_str(), kLabelField.back,
                kLabelField.fore, kPanelPage);
}

const char* SettingLabel(int8_t setting) {
  const SettingLine* line = FindSetting(setting);
  return line == nullptr ? "" : line->label;
}

void Terevox::ModeShow(int8_t Mode) { ShowRadioBox(scr, kModeLines, Mode); }

void Terevox::ModeControl() { RadioBoxControl(scr, kModeLines, st.options.ConvertingMode); }

void Terevox::TypeShow(int8_t Type) { ShowRadioBox(scr, kTypeLines, Type); }

void Terevox::TypeControl() { RadioBoxControl(scr, kTypeLines, st.options.ConvertingType); }

void Terevox::RemarkShow(int8_t HighLightRemark) {
  if (FindRemark(HighLightRemark) == nullptr) return;
  DrawRemarkLines(scr, st, HighLightRemark);
}

void Terevox::RemarksControl() {
  RemarksPanel panel(*this);
  panel.Draw(scr);
  RunPanel(scr, panel);
}

void Terevox::SettingShow(int8_t Setting) {
  if (FindSetting(Setting) == nullptr) return;
  DrawSettingLabels(scr, Setting);
}

void Terevox::SetSettings(int8_t ART, int16_t HowMuch) {
  int16_t* value = st.options.OptionsSettings.Field(st.ConvertingSetting);
  if (value == nullptr) return;  // not one of the six options
  // A picture's lines are its width, on the command line as here.
  if (st.ConvertingSetting == SETTING_MAXSIZE && InputIsPicture) {
    scr.platform().Beep();
    DrawSettingValue(scr, st, st.ConvertingSetting);
    return;
  }
  // The upper test is on the value before the step, so a step of 10 may end
  // anywhere from 9990 to 9999 and never beyond.
  constexpr int kLastValueToRaise = 9989;
  if (ART == STEP_UP) {
    if (*value <= kLastValueToRaise) *value = static_cast<int16_t>(*value + HowMuch);
  } else if (ART == STEP_DOWN) {
    if (*value - HowMuch >= 0) *value = static_cast<int16_t>(*value - HowMuch);
  }
  // Redrawn even when the step was refused, so the field always shows the value.
  DrawSettingValue(scr, st, st.ConvertingSetting);
}

void Terevox::SettingControl() {
  SettingsPanel panel(*this);
  panel.Draw(scr);
  RunPanel(scr, panel);
}

void Terevox::GetLabelName() {
  // Every entry starts a new name.
  const Rect& area = kLabelField.area;
  st.OutPutLeft = static_cast<int8_t>(area.left);
  st.ArrayPosition = 0;
  st.options.ASM_LabelName.clear();
  scr.PutC(area.left, area.top, ' ', kPanelBack, kLightCyan, area.width(), kPanelPage);
  scr.CursorPos(area.left, area.top, kPanelPage);
  scr.CursorArt(14, 15, 0);
  LabelField field(st);
  RunPanel(scr, field);
}

}  // namespace terevox
