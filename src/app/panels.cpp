// The five option panels of the main screen: mode, type, remarks, block
// options and the label name field. Each edits the program state directly and
// redraws only its own lines on page 0.
#include <cstdio>
#include <cstring>

#include "app/line_editor.h"
#include "app/panel_lines.h"
#include "app/terevox.h"

namespace terevox {
namespace {

constexpr int kPanelPage = 0;
constexpr int kPanelBack = 7;
constexpr int kBlack = 0;
constexpr int kWhite = 15;
constexpr int kLightRed = 12;
constexpr int kLightCyan = 11;
constexpr uint8_t kMark = 254;  // the filled "■" of a chosen radio line

// One radio line: its code, its place and its text without the mark. The
// mark goes into the second character, between the parentheses.
struct RadioLine {
  int8_t code;
  int top;
  int left;
  const char* text;
};

constexpr RadioLine kModeLines[] = {
    {MODE_WHOLEFILE, 6, 37, "( ) hole file"},
    {MODE_BLOCK, 7, 37, "( ) special block converting"},
};

constexpr RadioLine kTypeLines[] = {
    {TYPE_BYTE, 6, 67, "( ) byte"},
    {TYPE_WORD, 7, 67, "( ) word"},
    {TYPE_DWORD, 8, 67, "( ) dword"},
};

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
  scr.PutString(line.left, line.top, text, kPanelBack, fore, kPanelPage);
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

// The key loop of a radio box: the grey arrows step the choice through the
// box's lines, round at either end (in a box of two either arrow switches);
// Enter leaves it. Only the chosen line is redrawn on entry and on leaving.
template <size_t N>
void RadioBoxControl(Screen& scr, const RadioLine (&lines)[N], int8_t& choice) {
  DrawChosenLine(scr, lines, choice, kWhite);
  for (;;) {
    scr.ReadKey();
    const uint16_t key = scr.KeyWordSize;
    if (key == KEY_UP || key == KEY_DOWN) {
      const RadioLine* line = FindLine(lines, choice);
      const size_t at = line != nullptr ? static_cast<size_t>(line - lines) : (key == KEY_UP ? 0 : N - 1);
      choice = lines[(key == KEY_UP ? at + N - 1 : at + 1) % N].code;
      ShowRadioBox(scr, lines, choice);
    } else if (key == KEY_ENTER) {
      DrawChosenLine(scr, lines, choice, kBlack);
      return;
    }
  }
}

struct RemarkLine {
  int8_t code;
  int top;
  int8_t ListingOptions::*remark_switch;
  const char* on_text;
  const char* off_text;
};

constexpr int kRemarkLeft = 67;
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

struct SettingLine {
  int8_t code;
  int top;
  const char* label;
};

constexpr int kSettingLabelLeft = 37;
constexpr int kSettingValueLeft = 54;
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
    scr.PutString(kSettingLabelLeft, line.top, line.label, kPanelBack, line.code == highlight ? kWhite : kBlack,
                  kPanelPage);
}

// Codes of a cyclic panel: one step up or down, wrapping at either end.
int8_t StepCode(int8_t code, int8_t first, int8_t last, int direction) {
  if (direction < 0) return code <= first ? last : static_cast<int8_t>(code - 1);
  return code >= last ? first : static_cast<int8_t>(code + 1);
}

// The label field: row 15, columns 13 to 33; characters fill 13 to 32.
constexpr int kLabelTop = 15;
constexpr int kLabelLeft = 13;
constexpr int kLabelEnd = 33;  // the cursor's column when the name is full
constexpr int kLabelCells = kLabelEnd - kLabelLeft + 1;
constexpr EditField kLabelField = {kLabelLeft, kLabelEnd, kLabelTop, kPanelPage, kPanelBack, kLightCyan};

}  // namespace

void DrawRemarkLines(Screen& scr, const ProgramState& st, int8_t highlight) {
  for (const RemarkLine& line : kRemarkLines) {
    const char* text = st.options.*line.remark_switch == 1 ? line.on_text : line.off_text;
    scr.PutString(kRemarkLeft, line.top, text, kPanelBack, line.code == highlight ? kWhite : kBlack,
                  kPanelPage);
  }
}

void DrawSettingValue(Screen& scr, ProgramState& st, int8_t setting) {
  const SettingLine* line = FindSetting(setting);
  if (line == nullptr) return;
  st.FormatOptionInfo(setting);
  scr.PutString(kSettingValueLeft, line->top, st.OptionsInfo.Field(setting), kPanelBack, kLightRed, kPanelPage);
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
  RemarkShow(st.ConvertingRemark);
  for (;;) {
    scr.ReadKey();
    const uint16_t key = scr.KeyWordSize;
    if (key == KEY_UP || key == KEY_DOWN) {
      st.ConvertingRemark = StepCode(st.ConvertingRemark, REMARK_BLKINFO, REMARK_LABEL, key == KEY_UP ? -1 : 1);
      RemarkShow(st.ConvertingRemark);
    } else if (key == KEY_SPACE) {
      if (const RemarkLine* line = FindRemark(st.ConvertingRemark)) {
        int8_t& remark_switch = st.options.*line->remark_switch;
        remark_switch = remark_switch == 1 ? 0 : 1;
      }
      RemarkShow(st.ConvertingRemark);
    } else if (key == KEY_ENTER) {
      DrawRemarkLines(scr, st, 0);
      return;
    }
  }
}

void Terevox::SettingShow(int8_t Setting) {
  if (FindSetting(Setting) == nullptr) return;
  DrawSettingLabels(scr, Setting);
}

void Terevox::SetSettings(int8_t ART, int16_t HowMuch) {
  int16_t* value = st.options.OptionsSettings.Field(st.ConvertingSetting);
  if (value == nullptr) return;  // not one of the six options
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
  SettingShow(st.ConvertingSetting);
  for (;;) {
    scr.ReadKey();
    const uint16_t key = scr.KeyWordSize;
    if (key == KEY_UP || key == KEY_DOWN) {
      st.ConvertingSetting =
          StepCode(st.ConvertingSetting, SETTING_BLOCKSIZE_X, SETTING_MAXSIZE, key == KEY_UP ? -1 : 1);
      SettingShow(st.ConvertingSetting);
    } else if (key == KEY_PAD_PLUS) {
      SetSettings(STEP_UP, 1);
    } else if (key == KEY_PAD_MINUS) {
      SetSettings(STEP_DOWN, 1);
    } else if (key == KEY_ALT_PAD_PLUS) {
      SetSettings(STEP_UP, 10);
    } else if (key == KEY_ALT_PAD_MINUS) {
      SetSettings(STEP_DOWN, 10);
    } else if (key == KEY_ENTER) {
      DrawSettingLabels(scr, 0);
      return;
    }
  }
}

void Terevox::GetLabelName() {
  // Every entry starts a new name.
  st.OutPutLeft = kLabelLeft;
  st.ArrayPosition = 0;
  std::memset(st.options.ASM_LabelName, 0, sizeof st.options.ASM_LabelName);
  scr.PutC(kLabelLeft, kLabelTop, ' ', kPanelBack, kLightCyan, kLabelCells, kPanelPage);
  scr.CursorPos(kLabelLeft, kLabelTop, kPanelPage);
  scr.CursorArt(14, 15, 0);
  for (;;) {
    scr.ReadKey();
    if (EditFieldKey(scr, kLabelField, st.options.ASM_LabelName, st.OutPutLeft, st.ArrayPosition)) continue;
    if (scr.KeyWordSize == KEY_ENTER) {
      scr.CursorArt(-1, -1, 0);
      return;
    }
  }
}

}  // namespace terevox
