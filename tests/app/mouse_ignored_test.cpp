// Mouse events reach every modal loop of the program; those that are neither
// a click (the left button pressed) nor the wheel change nothing: each
// session shows the same frames at every key and ends the same whether or
// not such events come between its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app.h"

namespace terevox {
namespace {

using namespace testing_support;
using B = Event::Button;
using A = Event::Action;

// Over the main screen's boxes and key bar, a file window's field, the
// message box's button, the label field and off every widget: releases,
// the other buttons, drags and moves.
const Event kMouse[] = {
    Event::Mouse(B::kLeft, A::kRelease, 40, 6),  Event::Mouse(B::kRight, A::kPress, 2, 22),
    Event::Mouse(B::kRight, A::kPress, 30, 11),  Event::Mouse(B::kLeft, A::kDrag, 20, 11),
    Event::Mouse(B::kMiddle, A::kPress, 38, 17), Event::Mouse(B::kLeft, A::kRelease, 14, 15),
    Event::Mouse(B::kNone, A::kMove, 79, 49),    Event::Mouse(B::kOther, A::kPress, 40, 16),
};

struct Session {
  std::vector<std::vector<uint8_t>> shown;  // the frame shown at each key
  std::string console;
  int status;
};

Session RunSession(const std::vector<uint16_t>& keys, bool with_mouse) {
  App app;
  for (uint16_t k : keys) {
    if (with_mouse)
      for (const Event& e : kMouse) app.p.Press(e);
    app.p.Press(k);
  }
  Session s;
  app.p.before_key = [&](uint16_t) { s.shown.push_back(app.p.shown); };
  s.status = app.Run();
  s.console = app.p.console;
  return s;
}

TEST(MouseEvents, OnlyClicksAndTheWheelChangeAnything) {
  const uint16_t kPgDn = pc::KeyWord(pc::kPgDn), kPgUp = pc::KeyWord(pc::kPgUp);
  const uint16_t kTab = pc::KeyWord(pc::kTab), kZ = pc::KeyWord('z');
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
  } sessions[] = {
      {"help window", {KEY_F1, kPgDn, kPgUp, KEY_ESC}},
      {"extra options", {KEY_ALT_X, KEY_DOWN, KEY_SPACE, KEY_RIGHT, KEY_ENTER}},
      {"radio boxes", {KEY_ALT_M, KEY_DOWN, KEY_ENTER, KEY_ALT_T, KEY_UP, KEY_ENTER}},
      {"remarks", {KEY_ALT_R, KEY_DOWN, KEY_SPACE, KEY_ENTER}},
      {"block options", {KEY_ALT_O, KEY_DOWN, KEY_PAD_PLUS, KEY_ALT_PAD_PLUS, KEY_PAD_MINUS, KEY_ENTER}},
      {"label field", {KEY_ALT_L, App::Typed('a'), App::Typed('b'), KEY_BACKSPACE, KEY_ENTER}},
      {"file window and its error box",
       {KEY_F3, App::Typed('n'), App::Typed('o'), App::Typed('/'), KEY_ENTER, KEY_ENTER, KEY_ESC}},
      {"preview", {KEY_F5, kZ, kTab, KEY_PAD_PLUS, KEY_ESC}},
  };
  for (const auto& s : sessions) {
    std::vector<uint16_t> keys = s.keys;
    keys.push_back(KEY_F10);
    const Session plain = RunSession(keys, false);
    const Session clicked = RunSession(keys, true);
    EXPECT_EQ(plain.status, 0) << s.what;
    EXPECT_EQ(clicked.status, plain.status) << s.what;
    EXPECT_EQ(clicked.console, plain.console) << s.what;
    ASSERT_EQ(clicked.shown.size(), plain.shown.size()) << s.what;
    for (size_t k = 0; k < plain.shown.size(); ++k)
      EXPECT_TRUE(clicked.shown[k] == plain.shown[k]) << s.what << ", key " << k;
  }
}

}  // namespace
}  // namespace terevox
