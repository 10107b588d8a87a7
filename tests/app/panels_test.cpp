// The option panels driven with scripted keys: what each key leaves on
// page 0 (texts and colours of the panel's lines) and in the program state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/app.h"
#include "support/main_screen.h"

namespace terevox {
namespace {

using namespace testing_support;

constexpr uint8_t kBlackOnGrey = 0x70;
constexpr uint8_t kWhiteOnGrey = 0x7F;
constexpr uint8_t kRedOnGrey = 0x7C;
constexpr uint8_t kCyanOnGrey = 0x7B;

// Key words that look like panel keys but are not.
constexpr uint16_t kPadUp = 0x4800;       // keypad cursor keys, NumLock off
constexpr uint16_t kPadDown = 0x5000;
constexpr uint16_t kPadEnter = 0xE00D;
constexpr uint16_t kMainPlus = 0x0D2B;    // + and - of the main keyboard
constexpr uint16_t kMainMinus = 0x0C2D;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kAltX = 0x2D00;
constexpr uint16_t kBareBlank = 0x0020;   // a blank without Space's scan code

// Page 0, the program state and the cursor as one panel left them.
struct Frame {
  Video video;
  ProgramState st;
};

struct Panels : AppTest {
  // frames[k]: the picture after the panel had handled k keys (frames[0]:
  // right after it took the focus); the last one is taken after it returned.
  std::vector<Frame> frames;

  // What start-up leaves on the panel rows: unchosen texts with the two
  // default marks, the six values, the ticked remark lines, all black.
  void SetUp() override { Start(); }

  // Runs one panel routine over the keys, recording a frame per key.
  void Run(const std::vector<uint16_t>& keys, void (Terevox::*routine)()) {
    frames.clear();
    for (uint16_t k : keys) p.Press(k);
    p.before_key = [this](uint16_t) { frames.push_back({scr.video(), t.st}); };
    (t.*routine)();
    p.before_key = nullptr;
    frames.push_back({scr.video(), t.st});
    EXPECT_TRUE(p.script.empty()) << "the panel left before its last key";
  }
};

std::string VideoText(const Video& v, int left, int top, int length) {
  std::string s;
  for (int n = 0; n < length; ++n) s += static_cast<char>(v.Char(0, left + n, top));
  return s;
}

// The attribute of the line's cells if they all share one, else -1.
int LineAttr(const Video& v, int left, int top, int length) {
  const int a = v.Attr(0, left, top);
  for (int n = 1; n < length; ++n)
    if (v.Attr(0, left + n, top) != a) return -1;
  return a;
}

std::string Marked(std::string text) {
  text[1] = '\xFE';
  return text;
}

// ---------------------------------------------------------------- radio boxes

struct RadioLine {
  int8_t code;
  int left, top;
  std::string text;
};
const std::vector<RadioLine> kModeLines = {{MODE_WHOLEFILE, 37, 6, MainScreenTextAt(37, 6)},
                                           {MODE_BLOCK, 37, 7, MainScreenTextAt(37, 7)}};
const std::vector<RadioLine> kTypeLines = {{TYPE_BYTE, 67, 6, MainScreenTextAt(67, 6)},
                                           {TYPE_WORD, 67, 7, MainScreenTextAt(67, 7)},
                                           {TYPE_DWORD, 67, 8, MainScreenTextAt(67, 8)}};

// Exactly the chosen line carries the mark; it is white only with the focus.
void ExpectRadioBox(const Video& v, const std::vector<RadioLine>& lines, int8_t chosen, bool focused,
                    const std::string& where) {
  for (const RadioLine& line : lines) {
    const int n = static_cast<int>(line.text.size());
    const bool is_chosen = line.code == chosen;
    EXPECT_EQ(VideoText(v, line.left, line.top, n), is_chosen ? Marked(line.text) : line.text) << where;
    EXPECT_EQ(LineAttr(v, line.left, line.top, n), is_chosen && focused ? kWhiteOnGrey : kBlackOnGrey)
        << where << " line " << line.text;
  }
}

struct RadioCase {
  const char* name;
  int8_t start;
  std::vector<uint16_t> keys;  // Enter is added at the end
  std::vector<int8_t> after;   // the choice after each key
};

void RunRadioCase(Panels& f, const RadioCase& c, bool mode) {
  const auto& lines = mode ? kModeLines : kTypeLines;
  ListingOptions& options = f.t.st.options;
  auto choice = [mode](const ListingOptions& o) {
    return mode ? static_cast<int8_t>(o.ConvertingMode) : static_cast<int8_t>(o.ConvertingType);
  };
  if (mode) options.ConvertingMode = static_cast<ConvertingModeCode>(c.start);
  else options.ConvertingType = static_cast<ConvertingTypeCode>(c.start);
  // Back to the unfocused picture that a panel starts from.
  for (const RadioLine& line : lines)
    f.scr.PutString(line.left, line.top, (line.code == c.start ? Marked(line.text) : line.text).c_str(), 7, 0, 0);
  std::vector<uint16_t> keys = c.keys;
  keys.push_back(KEY_ENTER);
  f.Run(keys, mode ? &Terevox::ModeControl : &Terevox::TypeControl);

  ASSERT_EQ(f.frames.size(), c.keys.size() + 2) << c.name;
  ExpectRadioBox(f.frames[0].video, lines, c.start, true, std::string(c.name) + " on entry");
  for (size_t k = 0; k < c.keys.size(); ++k) {
    const std::string where = std::string(c.name) + " after key " + std::to_string(k + 1);
    const int8_t got = choice(f.frames[k + 1].st.options);
    EXPECT_EQ(got, c.after[k]) << where;
    ExpectRadioBox(f.frames[k + 1].video, lines, c.after[k], true, where);
  }
  const int8_t last = c.after.empty() ? c.start : c.after.back();
  EXPECT_EQ(choice(options), last) << c.name;
  ExpectRadioBox(f.frames.back().video, lines, last, false, std::string(c.name) + " after Enter");
}

TEST_F(Panels, ModePanelSwitchesWithEitherGreyArrowAndIgnoresOtherKeys) {
  const RadioCase cases[] = {
      {"enter at once", MODE_WHOLEFILE, {}, {}},
      {"down switches", MODE_WHOLEFILE, {KEY_DOWN}, {MODE_BLOCK}},
      {"up switches too", MODE_WHOLEFILE, {KEY_UP}, {MODE_BLOCK}},
      {"two ups give back", MODE_BLOCK, {KEY_UP, KEY_UP}, {MODE_WHOLEFILE, MODE_BLOCK}},
      {"two downs give back", MODE_WHOLEFILE, {KEY_DOWN, KEY_DOWN}, {MODE_BLOCK, MODE_WHOLEFILE}},
      {"foreign keys ignored",
       MODE_WHOLEFILE,
       {kPadUp, kPadDown, kPadEnter, KEY_F10, KEY_ESC, KEY_ALT_T, KEY_SPACE},
       {MODE_WHOLEFILE, MODE_WHOLEFILE, MODE_WHOLEFILE, MODE_WHOLEFILE, MODE_WHOLEFILE, MODE_WHOLEFILE,
        MODE_WHOLEFILE}},
  };
  for (const RadioCase& c : cases) RunRadioCase(*this, c, true);
}

TEST_F(Panels, TypePanelCyclesThroughItsThreeLines) {
  const RadioCase cases[] = {
      {"enter at once", TYPE_WORD, {}, {}},
      {"up from byte wraps to dword", TYPE_BYTE, {KEY_UP}, {TYPE_DWORD}},
      {"up up up", TYPE_DWORD, {KEY_UP, KEY_UP, KEY_UP}, {TYPE_WORD, TYPE_BYTE, TYPE_DWORD}},
      {"three downs give back", TYPE_BYTE, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, {TYPE_WORD, TYPE_DWORD, TYPE_BYTE}},
      {"F10 and keypad arrows ignored", TYPE_WORD, {KEY_F10, kPadDown, kPadUp, KEY_DOWN},
       {TYPE_WORD, TYPE_WORD, TYPE_WORD, TYPE_DWORD}},
  };
  for (const RadioCase& c : cases) RunRadioCase(*this, c, false);
}

TEST_F(Panels, ControlOnEntryRedrawsOnlyTheChosenLine) {
  // A stray cell on the unchosen line stays: entering and leaving touch only
  // the chosen line.
  scr.PutC(40, 7, '#', 7, 4, 1, 0);
  Run({KEY_ENTER}, &Terevox::ModeControl);
  EXPECT_EQ(frames[0].video.Char(0, 40, 7), '#');
  EXPECT_EQ(frames[0].video.Attr(0, 40, 7), 0x74);
  EXPECT_EQ(frames.back().video.Char(0, 40, 7), '#');
}

TEST_F(Panels, ShowRoutinesDrawNothingForAForeignCode) {
  const Video before = scr.video();
  for (int8_t code : {0, 12, 15, 16, 19, 20}) t.ModeShow(code);
  for (int8_t code : {0, 13, 14, 15, 19, 30}) t.TypeShow(code);
  for (int8_t code : {0, 19, 25, 30}) t.RemarkShow(code);
  for (int8_t code : {0, 24, 29, 36, 40}) t.SettingShow(code);
  EXPECT_EQ(scr.video().memory, before.memory);
}

// -------------------------------------------------------------------- remarks

// A remark line's text after its "[ ] ".
std::string RemarkText(int n) { return MainScreenTextAt(67, 13 + n).substr(4); }

// Each line's text follows its switch; only `highlight` (0: none) is white.
void ExpectRemarks(const Frame& f, int8_t highlight, const std::string& where) {
  const int8_t switches[] = {f.st.options.R_BlkInfo, f.st.options.R_FileSize, f.st.options.R_Date, f.st.options.R_FileName, f.st.options.R_LabelName};
  for (int n = 0; n < 5; ++n) {
    const std::string text = std::string(switches[n] ? "[X] " : "[ ] ") + RemarkText(n);
    const int len = static_cast<int>(text.size());
    EXPECT_EQ(VideoText(f.video, 67, 13 + n, len), text) << where;
    EXPECT_EQ(LineAttr(f.video, 67, 13 + n, len), 20 + n == highlight ? kWhiteOnGrey : kBlackOnGrey)
        << where << " line " << text;
  }
}

TEST_F(Panels, RemarksPanelMovesWrapsAndToggles) {
  Run({KEY_UP, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_DOWN, KEY_SPACE,
       KEY_SPACE, KEY_ENTER},
      &Terevox::RemarksControl);
  struct Step {
    int8_t highlight;
    int8_t switches[5];
  };
  const Step steps[] = {
      {20, {1, 1, 1, 1, 1}},  // entry highlights blkinfo
      {24, {1, 1, 1, 1, 1}},  // up from the first wraps to label
      {20, {1, 1, 1, 1, 1}},  // down from label wraps to blkinfo
      {21, {1, 1, 1, 1, 1}},
      {21, {1, 0, 1, 1, 1}},  // space: filesiz off
      {22, {1, 0, 1, 1, 1}},
      {23, {1, 0, 1, 1, 1}},
      {24, {1, 0, 1, 1, 1}},
      {24, {1, 0, 1, 1, 0}},  // label off
      {20, {1, 0, 1, 1, 0}},
      {20, {0, 0, 1, 1, 0}},  // blkinfo off ...
      {20, {1, 0, 1, 1, 0}},  // ... and on again
  };
  ASSERT_EQ(frames.size(), std::size(steps) + 1);
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Frame& f = frames[k];
    const std::string where = "after key " + std::to_string(k);
    EXPECT_EQ(f.st.ConvertingRemark, steps[k].highlight) << where;
    const int8_t got[] = {f.st.options.R_BlkInfo, f.st.options.R_FileSize, f.st.options.R_Date, f.st.options.R_FileName, f.st.options.R_LabelName};
    EXPECT_EQ(std::vector<int8_t>(got, got + 5), std::vector<int8_t>(steps[k].switches, steps[k].switches + 5))
        << where;
    ExpectRemarks(f, steps[k].highlight, where);
  }
  ExpectRemarks(frames.back(), 0, "after Enter");
  EXPECT_EQ(t.st.options.R_LabelName, 0);
  EXPECT_EQ(VideoText(scr.video(), 67, 17, 9), "[ ] label");
}

TEST_F(Panels, RemarksPanelKeepsItsLineAndIgnoresOtherKeys) {
  Run({KEY_DOWN, KEY_DOWN, KEY_ENTER}, &Terevox::RemarksControl);
  EXPECT_EQ(t.st.ConvertingRemark, REMARK_DATE);
  // Re-entry highlights "date" again; non-panel keys change nothing.
  Run({kPadDown, KEY_F2, KEY_ESC, kMainPlus, kBareBlank, KEY_ENTER}, &Terevox::RemarksControl);
  for (const Frame& f : frames) EXPECT_EQ(f.st.ConvertingRemark, REMARK_DATE);
  ExpectRemarks(frames[0], REMARK_DATE, "on re-entry");
  ExpectRemarks(frames[frames.size() - 2], REMARK_DATE, "after ignored keys");
  EXPECT_EQ(t.st.options.R_Date, 1);
}

// ------------------------------------------------------------ block options

void ExpectSettingLabels(const Video& v, int8_t highlight, const std::string& where) {
  for (int n = 0; n < 6; ++n) {
    const std::string label = MainScreenTextAt(37, 13 + n);
    EXPECT_EQ(VideoText(v, 37, 13 + n, 16), label) << where;
    EXPECT_EQ(LineAttr(v, 37, 13 + n, 16), 30 + n == highlight ? kWhiteOnGrey : kBlackOnGrey)
        << where << " label " << label;
  }
}

void ExpectValue(const Video& v, ProgramState st, int8_t code, const std::string& text,
                 const std::string& where) {
  const int row = 13 + code - SETTING_BLOCKSIZE_X;
  EXPECT_EQ(VideoText(v, 54, row, 5), text) << where;
  EXPECT_EQ(LineAttr(v, 54, row, 5), kRedOnGrey) << where;
  EXPECT_STREQ(st.OptionsInfo.Field(code), text.c_str()) << where;
}

TEST_F(Panels, SetSettingsStepsWithinItsBounds) {
  struct Case {
    int8_t setting;
    int16_t start;
    int8_t art;
    int16_t how_much;
    int16_t expected;
  };
  const Case cases[] = {
      {SETTING_BLOCKSIZE_X, 32, STEP_UP, 1, 33},
      {SETTING_BLOCKSPACE, 1, STEP_DOWN, 1, 0},
      {SETTING_BLOCKSPACE, 0, STEP_DOWN, 1, 0},
      {SETTING_BLOCKNUMBER_X, 1, STEP_DOWN, 10, 1},
      {SETTING_BLOCKNUMBER_Y, 10, STEP_DOWN, 10, 0},
      {SETTING_MAXSIZE, 9989, STEP_UP, 1, 9990},
      {SETTING_MAXSIZE, 9990, STEP_UP, 1, 9990},
      {SETTING_MAXSIZE, 9989, STEP_UP, 10, 9999},
      {SETTING_MAXSIZE, 9990, STEP_UP, 10, 9990},
      {SETTING_BLOCKSIZE_Y, 9999, STEP_UP, 1, 9999},
      {SETTING_BLOCKSIZE_Y, 9999, STEP_DOWN, 10, 9989},
      // The widest option keeps the whole range.
      {SETTING_BLOCKSIZE_X, 9989, STEP_UP, 10, 9999},
      {SETTING_BLOCKSIZE_X, 320, 42, 1, 320},  // neither step: unchanged
  };
  for (const Case& c : cases) {
    SetUp();
    t.st.ConvertingSetting = c.setting;
    *t.st.options.OptionsSettings.Field(c.setting) = c.start;
    // Garbage in the value cells shows that the text is redrawn every time,
    // also when the value stays.
    const int row = 13 + c.setting - SETTING_BLOCKSIZE_X;
    scr.PutString(54, row, "?????", 7, 1, 0);
    const Video before = scr.video();
    ProgramState st_before = t.st;
    t.SetSettings(c.art, c.how_much);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%05d", c.expected);
    const std::string where = std::to_string(c.start) + " art " + std::to_string(c.art) + " by " +
                              std::to_string(c.how_much);
    EXPECT_EQ(*t.st.options.OptionsSettings.Field(c.setting), c.expected) << where;
    ExpectValue(scr.video(), t.st, c.setting, expected, where);
    // No other option, text or cell changed.
    for (int8_t other = SETTING_BLOCKSIZE_X; other <= SETTING_MAXSIZE; ++other) {
      if (other == c.setting) continue;
      EXPECT_EQ(*t.st.options.OptionsSettings.Field(other), *st_before.options.OptionsSettings.Field(other)) << where;
      EXPECT_STREQ(t.st.OptionsInfo.Field(other), st_before.OptionsInfo.Field(other)) << where;
    }
    for (int cell = 0; cell < kPageCells; ++cell) {
      const int col = cell % kColumns, r = cell / kColumns;
      if (r == row && col >= 54 && col < 59) continue;
      ASSERT_EQ(scr.video().Char(0, col, r), before.Char(0, col, r)) << where << " at " << col << "," << r;
      ASSERT_EQ(scr.video().Attr(0, col, r), before.Attr(0, col, r)) << where << " at " << col << "," << r;
    }
  }
}

TEST_F(Panels, SteppingByTenStopsWhereItsStepsCrossTheBound) {
  // From 32 up by tens: 9982 is raised once more to 9992, then stays.
  // Down by tens: the first value below 10 is where it stops.
  struct Case {
    int16_t start;
    int8_t art;
    int16_t end;
  };
  for (const Case c : {Case{32, STEP_UP, 9992}, Case{9989, STEP_UP, 9999}, Case{32, STEP_DOWN, 2},
                       Case{9999, STEP_DOWN, 9}}) {
    t.st.ConvertingSetting = SETTING_BLOCKSIZE_Y;
    t.st.options.OptionsSettings.BlockSize_Y = c.start;
    for (int n = 0; n < 1100; ++n) t.SetSettings(c.art, 10);
    EXPECT_EQ(t.st.options.OptionsSettings.BlockSize_Y, c.end) << c.start;
  }
}

TEST_F(Panels, SetSettingsWithAForeignChosenCodeDoesNothing) {
  const Video before = scr.video();
  const OptionsSettingsRecord values = t.st.options.OptionsSettings;
  for (int8_t code : {29, 36, 0}) {
    t.st.ConvertingSetting = code;
    t.SetSettings(STEP_UP, 1);
    t.SetSettings(STEP_DOWN, 10);
  }
  EXPECT_EQ(scr.video().memory, before.memory);
  EXPECT_EQ(std::memcmp(&values, &t.st.options.OptionsSettings, sizeof values), 0);
}

TEST_F(Panels, BlockOptionsPanelChoosesStepsAndLeaves) {
  Run({KEY_UP, KEY_PAD_PLUS, KEY_DOWN, KEY_PAD_PLUS, KEY_DOWN, KEY_DOWN, KEY_PAD_MINUS, KEY_PAD_MINUS,
       KEY_ALT_PAD_MINUS, KEY_DOWN, KEY_ALT_PAD_PLUS, KEY_DOWN, KEY_ALT_PAD_MINUS, KEY_ENTER},
      &Terevox::SettingControl);
  struct Step {
    int8_t chosen;
    int16_t values[6];
  };
  const Step steps[] = {
      {30, {32, 32, 1, 5, 5, 320}},  // entry highlights blocksize / X
      {35, {32, 32, 1, 5, 5, 320}},  // up from the first wraps to maxsize
      {35, {32, 32, 1, 5, 5, 321}},
      {30, {32, 32, 1, 5, 5, 321}},  // down from maxsize wraps
      {30, {33, 32, 1, 5, 5, 321}},
      {31, {33, 32, 1, 5, 5, 321}},
      {32, {33, 32, 1, 5, 5, 321}},
      {32, {33, 32, 0, 5, 5, 321}},
      {32, {33, 32, 0, 5, 5, 321}},  // stays at 0
      {32, {33, 32, 0, 5, 5, 321}},  // 0 - 10 refused
      {33, {33, 32, 0, 5, 5, 321}},
      {33, {33, 32, 0, 15, 5, 321}},
      {34, {33, 32, 0, 15, 5, 321}},
      {34, {33, 32, 0, 15, 5, 321}},  // 5 - 10 refused
  };
  ASSERT_EQ(frames.size(), std::size(steps) + 1);
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Frame& f = frames[k];
    const std::string where = "after key " + std::to_string(k);
    EXPECT_EQ(f.st.ConvertingSetting, steps[k].chosen) << where;
    ExpectSettingLabels(f.video, steps[k].chosen, where);
    for (int n = 0; n < 6; ++n) {
      const int8_t code = static_cast<int8_t>(SETTING_BLOCKSIZE_X + n);
      EXPECT_EQ(*f.st.options.OptionsSettings.Field(code), steps[k].values[n]) << where;
      char text[8];
      std::snprintf(text, sizeof text, "%05d", steps[k].values[n]);
      ExpectValue(f.video, f.st, code, text, where);
    }
  }
  ExpectSettingLabels(frames.back().video, 0, "after Enter");
  EXPECT_EQ(t.st.ConvertingSetting, SETTING_BLOCKNUMBER_Y);
}

TEST_F(Panels, BlockOptionsPanelIgnoresMainKeyboardSignsAndKeepsItsLine) {
  t.st.ConvertingSetting = SETTING_BLOCKNUMBER_Y;
  Run({kMainPlus, kMainMinus, kPadUp, kPadDown, KEY_F10, KEY_ESC, KEY_SPACE, KEY_ENTER},
      &Terevox::SettingControl);
  for (const Frame& f : frames) {
    EXPECT_EQ(f.st.ConvertingSetting, SETTING_BLOCKNUMBER_Y);
    EXPECT_EQ(f.st.options.OptionsSettings.BlockNumber_Y, 5);
  }
  ExpectSettingLabels(frames[frames.size() - 2].video, SETTING_BLOCKNUMBER_Y, "after ignored keys");
}

// ------------------------------------------------- against the main screen

TEST_F(Panels, RoundTripsLeaveTheComposedMainScreenAsItWas) {
  // The panels' lines must sit exactly on the texts of the screen image:
  // entering and leaving, or stepping there and back, changes no cell.
  struct Case {
    const char* name;
    void (Terevox::*routine)();
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"mode", &Terevox::ModeControl, {KEY_DOWN, KEY_UP}},
      {"type", &Terevox::TypeControl, {KEY_DOWN, KEY_UP, KEY_UP, KEY_DOWN}},
      {"remarks", &Terevox::RemarksControl, {KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_SPACE, KEY_UP, KEY_SPACE}},
      {"block options", &Terevox::SettingControl, {KEY_PAD_PLUS, KEY_PAD_MINUS, KEY_UP, KEY_ALT_PAD_MINUS,
                                                   KEY_ALT_PAD_PLUS, KEY_DOWN}},
  };
  t.StartScreen();
  const std::vector<uint8_t> composed(scr.video().Page(0), scr.video().Page(0) + kPageBytes);
  for (const Case& c : cases) {
    for (bool with_keys : {false, true}) {
      if (with_keys)
        for (uint16_t k : c.keys) p.Press(k);
      p.Press(KEY_ENTER);
      (t.*c.routine)();
      const std::vector<uint8_t> now(scr.video().Page(0), scr.video().Page(0) + kPageBytes);
      for (int cell = 0; cell < kPageCells; ++cell)
        ASSERT_TRUE(now[cell * 2] == composed[cell * 2] && now[cell * 2 + 1] == composed[cell * 2 + 1])
            << c.name << (with_keys ? " with keys" : " at once") << ": cell " << cell % kColumns << ","
            << cell / kColumns;
    }
  }
}

// ----------------------------------------------------------------- label name

struct LabelField : Panels {
  // The field's 21 cells, in light cyan on light grey throughout.
  void ExpectField(const Frame& f, const std::string& name, const std::string& where) {
    const std::string cells = name + std::string(21 - name.size(), ' ');
    EXPECT_EQ(VideoText(f.video, 13, 15, 21), cells) << where;
    EXPECT_EQ(LineAttr(f.video, 13, 15, 21), kCyanOnGrey) << where;
    EXPECT_EQ(f.st.options.ASM_LabelName, name) << where;
    EXPECT_EQ(f.st.ArrayPosition, static_cast<int>(name.size())) << where;
    EXPECT_EQ(f.st.OutPutLeft, 13 + static_cast<int>(name.size())) << where;
    EXPECT_EQ(f.video.cursor[0].top, 15) << where;
    EXPECT_EQ(f.video.cursor[0].left, 13 + static_cast<int>(name.size())) << where;
  }
  static uint16_t Key(char c) { return static_cast<uint8_t>(c); }
};

TEST_F(LabelField, TwentyFiveTypedKeepTwentyAndBackspaceReopensTheLastCell) {
  const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  std::vector<uint16_t> keys;
  for (char c : typed) keys.push_back(Key(c));
  keys.push_back(KEY_BACKSPACE);
  keys.push_back(Key('z'));
  keys.push_back(KEY_ENTER);
  Run(keys, &Terevox::GetLabelName);
  ASSERT_EQ(frames.size(), keys.size() + 1);

  ExpectField(frames[0], "", "on entry");
  EXPECT_EQ(frames[0].video.cursor_start, 14);
  EXPECT_EQ(frames[0].video.cursor_end, 15);
  for (size_t k = 1; k <= typed.size(); ++k)
    ExpectField(frames[k], typed.substr(0, k < 20 ? k : 20), "after typing " + std::to_string(k));
  ExpectField(frames[26], "ABCDEFGHIJKLMNOPQRS", "after Backspace");
  ExpectField(frames[27], "ABCDEFGHIJKLMNOPQRSz", "after retyping");
  EXPECT_FALSE(frames.back().video.CursorVisible());
  EXPECT_EQ(VideoText(frames.back().video, 13, 15, 20), "ABCDEFGHIJKLMNOPQRSz");
}

TEST_F(LabelField, KeysBelowTheBlankGreyKeysAndForeignCharactersAreIgnored) {
  // Space, keypad + (character 2Bh) and "α" (E0h without a scan code) are
  // typed characters; Esc, Tab, F10, Alt+X, the keypad Enter, a grey arrow
  // (E0h with its scan code) and a character without a code page 437 byte
  // are not.
  Run({KEY_ESC, kTab, KEY_F10, kAltX, kPadEnter, KEY_UP, KEY_NOT_IN_CODE_PAGE, KEY_SPACE, KEY_PAD_PLUS, 0x00E0,
       Key('\xFF'), KEY_ENTER},
      &Terevox::GetLabelName);
  for (int k = 0; k <= 7; ++k) ExpectField(frames[k], "", "after ignored key " + std::to_string(k));
  ExpectField(frames.back(), " +\xE0\xFF", "after Enter");
  EXPECT_EQ(p.beeps, 1);
}

TEST_F(LabelField, BackspaceOnAnEmptyFieldStaysAtTheLeftEnd) {
  Run({KEY_BACKSPACE, Key('a'), KEY_BACKSPACE, KEY_BACKSPACE, Key('b'), KEY_ENTER}, &Terevox::GetLabelName);
  ExpectField(frames[1], "", "first Backspace");
  ExpectField(frames[2], "a", "typed");
  ExpectField(frames[3], "", "Backspace");
  ExpectField(frames[4], "", "Backspace on empty");
  ExpectField(frames[5], "b", "typed again");
}

TEST_F(LabelField, EachEntryStartsANewName) {
  Run({Key('o'), Key('l'), Key('d'), KEY_ENTER}, &Terevox::GetLabelName);
  EXPECT_EQ(t.st.options.ASM_LabelName, "old");
  Run({KEY_ENTER}, &Terevox::GetLabelName);
  ExpectField(frames[0], "", "second entry");
  EXPECT_FALSE(scr.video().CursorVisible());
  // The field stays blank in the screen's colours.
  EXPECT_EQ(VideoText(scr.video(), 13, 15, 21), std::string(21, ' '));
}

}  // namespace
}  // namespace terevox
