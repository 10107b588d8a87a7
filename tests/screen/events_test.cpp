// Events from the platform to the toolkit: keys and mouse events in the
// order they were queued, and the key-only read that leaves mouse events out.
#include <gtest/gtest.h>

#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using B = Event::Button;
using A = Event::Action;

const Event kClick = Event::Mouse(B::kLeft, A::kPress, 5, 6);
const Event kWheel = Event::Mouse(B::kWheelDown, A::kWheel, 7, 8);

class Events : public ScreenTest {};

TEST_F(Events, KeysAndMouseEventsArriveInTheOrderPressed) {
  platform.Press({Event::Key(KEY_F1), kClick, Event::Key(KEY_ENTER), kWheel});
  platform.Press(KEY_ESC);
  std::vector<Event> seen;
  platform.before_event = [&](const Event& e) { seen.push_back(e); };
  std::vector<Event> read;
  for (int n = 0; n < 5; ++n) read.push_back(scr.ReadEvent());
  const std::vector<Event> want = {Event::Key(KEY_F1), kClick, Event::Key(KEY_ENTER), kWheel, Event::Key(KEY_ESC)};
  EXPECT_EQ(read, want);
  EXPECT_EQ(seen, want);
  EXPECT_THROW(scr.ReadEvent(), KeysExhausted);
}

TEST_F(Events, KeysTypedAheadComeBeforeAWaitingMouseEvent) {
  platform.Press(kClick);
  platform.TypeAhead(KEY_ENTER);
  EXPECT_EQ(scr.ReadEvent(), Event::Key(KEY_ENTER));
  EXPECT_EQ(scr.ReadEvent(), kClick);
}

TEST_F(Events, AMouseEventLeavesNoKeyWord) {
  platform.Press({Event::Key(KEY_F1), kClick});
  scr.ReadEvent();
  EXPECT_EQ(scr.KeyWordSize, KEY_F1);
  scr.ReadEvent();
  EXPECT_EQ(scr.KeyWordSize, 0);
  EXPECT_EQ(scr.KeyHighByte, 0);
  EXPECT_EQ(scr.KeyLowByte, 0);
}

TEST_F(Events, ReadKeyDropsMouseEvents) {
  platform.Press({kClick, kWheel, Event::Key(KEY_ENTER), kClick});
  int keys = 0;
  platform.before_key = [&](uint16_t) { ++keys; };
  scr.ReadKey();
  EXPECT_EQ(scr.KeyWordSize, KEY_ENTER);
  EXPECT_EQ(keys, 1);
  EXPECT_THROW(scr.ReadKey(), KeysExhausted);  // the last click is read and dropped
}

}  // namespace
}  // namespace terevox
