// Mouse events reach every modal loop of the program; those that are neither
// a click (the left button pressed) nor the wheel change nothing: each
// session shows the same frames at every key and ends the same whether or
// not such events come between its keys.
#include <gtest/gtest.h>

#include <vector>

#include "support/interleaved.h"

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

TEST(MouseEvents, OnlyClicksAndTheWheelChangeAnything) {
  std::vector<NamedKeys> sessions = MainScreenSessions();
  sessions.push_back({"preview", {KEY_F5, pc::KeyWord('z'), pc::KeyWord(pc::kTab), KEY_PAD_PLUS, KEY_ESC}});
  ExpectUnchangedBy(sessions, [](HeadlessPlatform& p) {
    for (const Event& e : kMouse) p.Press(e);
  });
}

}  // namespace
}  // namespace terevox
