// The modal loop: which widget a click lands on, which widget a key goes to,
// and what each reply makes the loop do.
#include "screen/widget.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using B = Event::Button;
using A = Event::Action;

// A widget that replies to the keys of its table (and to every mouse event
// with `on_mouse`) and notes what reached it.
class Probe : public Widget {
 public:
  Probe(std::string name, Rect area, std::map<uint16_t, Reply> keys = {}, Reply on_mouse = Reply::kHandled)
      : Widget(area), name(std::move(name)), keys_(std::move(keys)), on_mouse_(on_mouse) {}
  void Draw(Screen& scr) override {
    ++draws;
    scr.PutString(area_.left, area_.top, name.c_str(), 7, 0, 0);
  }
  Reply Handle(Screen&, const Event& e) override {
    seen.push_back(e);
    if (e.IsMouse()) return on_mouse_;
    const auto k = keys_.find(e.key);
    return k == keys_.end() ? Reply::kIgnored : k->second;
  }
  std::string name;
  std::vector<Event> seen;
  int draws = 0;

 private:
  std::map<uint16_t, Reply> keys_;
  Reply on_mouse_;
};

Event Click(int column, int row) { return Event::Mouse(B::kLeft, A::kPress, column, row); }

class ModalLoop : public ScreenTest {
 protected:
  // A window with a line of two fields and a button lying over part of it.
  Probe window{"window", {10, 5, 40, 15}, {{KEY_ESC, Reply::kClose}}};
  Probe first{"first", Rect::Cells(12, 7, 10), {{KEY_UP, Reply::kHandled}, {KEY_ENTER, Reply::kRedraw}}};
  Probe second{"second", Rect::Cells(24, 7, 10), {{KEY_UP, Reply::kRedraw}, {KEY_DOWN, Reply::kRedraw}}};
  Probe button{"button", Rect::Cells(30, 6, 6, 3), {}, Reply::kClose};
  Widget* const all[4] = {&window, &first, &second, &button};
};

TEST_F(ModalLoop, AClickLandsOnTheTopmostWidgetUnderIt) {
  struct Case {
    int column, row;
    const Widget* want;
  };
  const Case cases[] = {
      {10, 5, &window},   // the window's corner
      {40, 15, &window},  // the opposite corner
      {9, 5, nullptr},    // left of it
      {41, 15, nullptr},  // right of it
      {10, 4, nullptr},   // above it
      {25, 16, nullptr},  // below it
      {12, 7, &first},    // a field's first cell
      {21, 7, &first},    // its last cell
      {22, 7, &window},   // between the fields
      {12, 8, &window},   // under a field
      {29, 7, &second},   // the second field left of the button
      {30, 7, &button},   // the button over the second field
      {33, 7, &button},   //
      {35, 8, &button},   // the button's last cell
      {36, 7, &window},   // past both
      {-1, -1, nullptr},  // before the first cell
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTest(all, c.column, c.row), c.want) << "(" << c.column << ", " << c.row << ")";
}

TEST_F(ModalLoop, AnEmptyRectangleIsNeverHit) {
  Probe none{"none", {}};
  Widget* const only[] = {&none};
  EXPECT_EQ(HitTest(only, 0, 0), nullptr);
  EXPECT_EQ(HitTest(only, -1, -1), nullptr);
  EXPECT_TRUE(Rect{}.empty());
  EXPECT_EQ(Rect::Cells(3, 4, 5, 2), (Rect{3, 4, 7, 5}));
  EXPECT_EQ(Rect::Cells(3, 4, 5).Union(Rect::Cells(1, 9, 1)), (Rect{1, 4, 7, 9}));
  EXPECT_EQ(Rect{}.Union(Rect::Cells(1, 9, 1)), Rect::Cells(1, 9, 1));
}

TEST_F(ModalLoop, AKeyGoesToTheFirstWidgetThatTakesIt) {
  struct Case {
    uint16_t key;
    const Widget* taker;
    Reply reply;
    size_t offered;  // widgets the key was offered to
  };
  const Case cases[] = {
      {KEY_ESC, &window, Reply::kClose, 1},
      {KEY_UP, &first, Reply::kHandled, 2},
      {KEY_DOWN, &second, Reply::kRedraw, 3},
      {KEY_F1, nullptr, Reply::kIgnored, 4},
  };
  for (const Case& c : cases) {
    for (Probe* p : {&window, &first, &second, &button}) p->seen.clear();
    const Dispatched d = Dispatch(scr, all, Event::Key(c.key));
    EXPECT_EQ(d.widget, c.taker) << c.key;
    EXPECT_EQ(d.reply, c.reply) << c.key;
    size_t offered = 0;
    for (Probe* p : {&window, &first, &second, &button}) offered += p->seen.size();
    EXPECT_EQ(offered, c.offered) << c.key;
  }
}

TEST_F(ModalLoop, AMouseEventGoesOnlyToTheWidgetUnderIt) {
  Probe deaf{"deaf", Rect::Cells(0, 0, 5), {}, Reply::kIgnored};
  Widget* const with_deaf[] = {&window, &first, &deaf};
  EXPECT_EQ(Dispatch(scr, with_deaf, Click(13, 7)).widget, &first);
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_TRUE(window.seen.empty());
  // A widget that ignores the click does not pass it to the one below.
  const Dispatched d = Dispatch(scr, with_deaf, Click(0, 0));
  EXPECT_EQ(d.widget, nullptr);
  EXPECT_EQ(d.reply, Reply::kIgnored);
  EXPECT_EQ(deaf.seen.size(), 1u);
  EXPECT_EQ(Dispatch(scr, with_deaf, Click(79, 49)).widget, nullptr);
  EXPECT_EQ(window.seen.size(), 0u);
}

TEST_F(ModalLoop, RunsUntilAWidgetClosesAndRedrawsOnlyOnRequest) {
  platform.Press({Event::Key(KEY_UP), Event::Key(KEY_F1), Click(22, 7), Event::Key(KEY_ENTER),
                  Event::Key(KEY_DOWN), Click(0, 0), Event::Key(KEY_ESC), Event::Key(KEY_ENTER)});
  int presents_before_read = 0;
  platform.before_event = [&](const Event&) { presents_before_read = platform.presents; };
  const int presents = platform.presents;
  EXPECT_EQ(RunModal(scr, all), &window);
  EXPECT_EQ(first.draws, 1);   // Enter
  EXPECT_EQ(second.draws, 1);  // Down
  EXPECT_EQ(window.draws, 0);
  EXPECT_EQ(Text(0, 12, 7, 5), "first");
  EXPECT_EQ(platform.script.size(), 1u);  // the Enter after Esc is left
  // Each read showed the screen first.
  EXPECT_EQ(presents_before_read, presents + 7);
}

TEST_F(ModalLoop, AClickCanCloseTheLoop) {
  platform.Press({Click(31, 7), Event::Key(KEY_ESC)});
  EXPECT_EQ(RunModal(scr, all), &button);
  EXPECT_EQ(platform.script.size(), 1u);
}

TEST_F(ModalLoop, OneWidgetAlone) {
  platform.Press({Event::Key(KEY_ENTER), Event::Key(KEY_ESC)});
  Probe alone{"alone", {}, {{KEY_ESC, Reply::kClose}}};
  EXPECT_EQ(RunModal(scr, alone), &alone);
  EXPECT_EQ(alone.seen.size(), 2u);
}

}  // namespace
}  // namespace terevox
