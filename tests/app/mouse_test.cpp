// What a click or the wheel does on each screen: a table of sessions, each a
// run of keys and mouse events through the whole program, and the state or
// frame it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "support/app.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;
using B = Event::Button;
using A = Event::Action;

// Only the press is sent, with no release after it. Columns and rows are text cells counted from
// 0.
Event Click(int column, int row) { return Event::Mouse(B::kLeft, A::kPress, column, row); }
// The notch direction is given as the button; modifiers stays 0 for a plain wheel and is pc::kCtrl
// where the preview should zoom.
Event Wheel(B button, int column, int row, unsigned modifiers = 0) {
  return Event::Mouse(button, A::kWheel, column, row, modifiers);
}
// Off every panel and window of the main screen.
const Event kOff = Click(5, 30);

using Step = std::variant<uint16_t, Event, std::string>;  // a key, a mouse event, typed text

struct Session {
  const char* what;
  // All steps are queued before the program starts, so none can depend on what an earlier one left
  // on the screen.
  std::vector<Step> steps;
  // Called once the program has ended or used up its input, and reads the state and the last frame
  // from the App.
  std::function<void(App&)> check;
};

// Only fills the queue; nothing is handled until Run(). A variant holds one alternative, so
// exactly one of the three tests succeeds for a step.
void Play(App& app, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (const auto* key = std::get_if<uint16_t>(&s)) app.p.Press(*key);
    if (const auto* event = std::get_if<Event>(&s)) app.p.Press(*event);
    if (const auto* text = std::get_if<std::string>(&s)) app.Type(*text);
  }
}

TEST(Mouse, ClicksOnEachScreen) {
  const Session sessions[] = {
      {"a mode line chosen, a click off the panel leaves it",
       {Click(40, 4), Click(40, 7), kOff},
       [](App& a) {
         EXPECT_EQ(a.t.st.options.ConvertingMode, MODE_BLOCK);
         EXPECT_EQ(a.Attr(0, 40, 7), 0x70) << "left as Enter leaves it: black";
       }},
      {"a type line", {Click(70, 5), Click(68, 8), kOff}, [](App& a) { EXPECT_EQ(a.t.st.options.ConvertingType, TYPE_DWORD); }},
      {"a remark's box ticks it, its text only chooses it",
       {Click(70, 11), Click(67, 14), Click(72, 15)},
       [](App& a) {
         // Column 67 is the tick box and column 72 the text. The first click clears the file size
         // remark, the second makes the date the current line and leaves its tick set.
         EXPECT_EQ(a.t.st.options.R_FileSize, 0);
         EXPECT_EQ(a.t.st.options.R_Date, 1);
         EXPECT_EQ(a.t.st.ConvertingRemark, REMARK_DATE);
       }},
      {"a block option chosen and stepped by the wheel",
       {Click(40, 12), Click(40, 15), Wheel(B::kWheelUp, 55, 15), Wheel(B::kWheelUp, 55, 15),
        Wheel(B::kWheelDown, 55, 15), kOff},
       [](App& a) {
         EXPECT_EQ(a.t.st.ConvertingSetting, SETTING_BLOCKSPACE);
         // Two notches up and one down are one step up in all; the field on the main screen has to
         // show the same value in five digits.
         EXPECT_EQ(a.t.st.options.OptionsSettings.BlockSpace, 2);
         EXPECT_EQ(a.Text(0, 54, 15, 5), "00002");
       }},
      {"the label box opens the label field",
       {Click(3, 14), std::string("ab"), kOff},
       [](App& a) { EXPECT_EQ(std::string(a.t.st.options.ASM_LabelName.c_str()), "ab"); }},
      {"the input field opens the input window, Esc leaves it",
       {Click(20, 5), KEY_ESC, Click(25, 22)},
       [](App& a) {
         EXPECT_EQ(a.scr.GetActivePage(), 1) << "the second click, on [F3], opened it again";
         EXPECT_EQ(a.ShownText(7, 6, 15), "  >>> inputfile");
       }},
      {"a click on the message box closes it",
       {KEY_F3, std::string("no/"), KEY_ENTER, Click(2, 2)},
       [](App& a) { EXPECT_EQ(a.scr.GetActivePage(), 1) << "back in the window"; }},
      {"a click in the file window's field places the cursor",
       {KEY_F3, std::string("abcdef"), Click(13, 11), std::string("X"), Click(40, 11), std::string("Y")},
       [](App& a) {
         // "abcdef" starts at column 11, so column 13 is index 2 and X goes in before the "c".
         // Column 40 lies past the text and puts the cursor at its end, column 18; after Y it
         // stands at 19.
         EXPECT_EQ(a.ShownText(11, 11, 9), "abXcdefY ");
         EXPECT_EQ(a.p.shown_cursor.left, 19);
       }},
      {"an extra option's value changes, its hint takes it",
       {KEY_ALT_X, Click(20, 11), Click(50, 11), Click(16, 17)},
       [](App& a) {
         // The next session makes the same click on the value but leaves by the other hint, and
         // there the old syntax remains.
         EXPECT_EQ(a.t.st.options.ListingSyntax, Syntax::kMasm);
         EXPECT_EQ(a.scr.GetActivePage(), 0);
       }},
      {"the extra options' Esc hint leaves them unchanged",
       {KEY_ALT_X, Click(50, 11), Click(35, 17)},
       [](App& a) { EXPECT_EQ(a.t.st.options.ListingSyntax, Syntax::kClassic); }},
      {"help pages turned by the hint and the wheel",
       {KEY_F1, Click(43, 22)},
       [](App& a) { EXPECT_NE(a.ShownText(13, 4, 54).find("page 2/4"), std::string::npos); }},
      {"the help's close hint", {KEY_F1, Wheel(B::kWheelDown, 40, 10), Click(20, 22)},
       [](App& a) { EXPECT_EQ(a.scr.GetActivePage(), 0); }},
      {"a click on [F10] quits", {Click(45, 22)}, [](App& a) { EXPECT_FALSE(a.exhausted); }},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.what);
    // A new App for each session, so that options set by one do not reach the next.
    App app;
    Play(app, s.steps);
    app.Run();
    s.check(app);
  }
}

// The block cursor follows a click; the wheel pans, with Ctrl it zooms.
class PreviewMouse : public AppTest {
 protected:
  ScratchDir dir;
  void SetUp() override {
    Start();
    dir.Make("pic.raw", std::string(320 * 400, '\x05'));
    // The path and the flag that an accepted input would leave are set by hand, which spares these
    // tests the file window.
    Set(t.st.Inputfile, dir / "pic.raw");
    t.st.TESTDUMMY = 1;
    // 16 x 16 blocks of 32 x 32 pixels, gap 1, 320 wide.
    t.st.options.OptionsSettings = {32, 32, 1, 9, 12, 320};
  }
  // Returns when the events are used up. PreviewView lives in t and keeps its position and zoom
  // for the next call.
  void Preview(std::vector<Event> events) {
    for (const Event& e : events) p.Press(e);
    try {
      t.PreviewControl();
    } catch (const KeysExhausted&) {
    }
  }
};

TEST_F(PreviewMouse, AClickPutsTheCursorOnTheBlockUnderIt) {
  const struct {
    int column, row;
    int64_t cursor;  // -1: unchanged
  } cases[] = {
      {0, 2, 0},     // the first pixel
      {70, 2, 2},    // the third block (from x 66)
      {32, 2, -1},   // the gap after the first
      {40, 2 + 17, 10},  // line 34: the second band
      {5, 0, -1},    // the top lines
  };
  for (const auto& c : cases) {
    t.PreviewView = {};
    // Starting on block 1 also tells a click on block 0 from a click that does nothing.
    t.PreviewView.cursor = 1;  // in sight: the view stays at the top left
    Preview({Click(c.column, c.row)});
    EXPECT_EQ(t.PreviewView.cursor, c.cursor < 0 ? 1 : c.cursor) << c.column << "," << c.row;
  }
}

TEST_F(PreviewMouse, TheWheelPansAndZooms) {
  Preview({Wheel(B::kWheelDown, 10, 10), Wheel(B::kWheelDown, 10, 10)});
  // Each notch moves the view by eight lines.
  EXPECT_EQ(t.PreviewView.top, 2 * 8);
  // One notch more than is needed to get back: from 16 to 8, to 0, and the third has nowhere to
  // go.
  Preview({Wheel(B::kWheelUp, 10, 10), Wheel(B::kWheelUp, 10, 10), Wheel(B::kWheelUp, 10, 10)});
  EXPECT_EQ(t.PreviewView.top, 0) << "stops at the top";
  Preview({Wheel(B::kWheelDown, 10, 10, pc::kCtrl)});
  EXPECT_EQ(t.PreviewView.zoom, preview::Zoom::k2);
  // The view is still at k2 from the call before; the first notch returns it to k1 and the second
  // must not go beyond.
  Preview({Wheel(B::kWheelUp, 10, 10, pc::kCtrl), Wheel(B::kWheelUp, 10, 10, pc::kCtrl)});
  EXPECT_EQ(t.PreviewView.zoom, preview::Zoom::k1) << "stays at 1:1";
}

}  // namespace
}  // namespace terevox
