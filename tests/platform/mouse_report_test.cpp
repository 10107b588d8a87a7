// SGR mouse reports (CSI < b ; x ; y M or m) in the key decoder: the button,
// what it did, the modifiers and the cell; reports that are not well formed
// give no event and leave the keys around them as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecoder.h"

namespace terevox {
namespace {

using B = Event::Button;
using A = Event::Action;

const std::string CSI = "\x1b[";
constexpr uint16_t kA = 0x1E61;  // 'a', the key after each report

std::vector<Event> Whole(const std::string& bytes) {
  KeyDecoder d;
  std::vector<Event> out;
  d.Feed(bytes, out);
  d.Timeout(out);
  return out;
}

std::vector<Event> ByteByByte(const std::string& bytes) {
  KeyDecoder d;
  std::vector<Event> out;
  for (char b : bytes) d.Feed(std::string_view(&b, 1), out);
  d.Timeout(out);
  return out;
}

TEST(MouseReport, WellFormedReportsGiveTheirEvents) {
  struct Case {
    const char* what;
    std::string report;
    Event event;
  };
  const Case cases[] = {
      {"left press at the top-left cell", "<0;1;1M", Event::Mouse(B::kLeft, A::kPress, 0, 0)},
      {"middle press", "<1;10;5M", Event::Mouse(B::kMiddle, A::kPress, 9, 4)},
      {"right press", "<2;80;50M", Event::Mouse(B::kRight, A::kPress, 79, 49)},
      {"left release", "<0;3;4m", Event::Mouse(B::kLeft, A::kRelease, 2, 3)},
      {"older release names no button", "<3;3;4M", Event::Mouse(B::kNone, A::kRelease, 2, 3)},
      {"left drag", "<32;7;8M", Event::Mouse(B::kLeft, A::kDrag, 6, 7)},
      {"move without a button", "<35;7;8M", Event::Mouse(B::kNone, A::kMove, 6, 7)},
      {"wheel up", "<64;20;9M", Event::Mouse(B::kWheelUp, A::kWheel, 19, 8)},
      {"wheel down", "<65;20;9M", Event::Mouse(B::kWheelDown, A::kWheel, 19, 8)},
      {"wheel left and right", "<66;1;1M", Event::Mouse(B::kWheelLeft, A::kWheel, 0, 0)},
      {"extra button 8", "<128;2;2M", Event::Mouse(B::kOther, A::kPress, 1, 1)},
      {"Shift, Meta and Ctrl", "<28;5;6M", Event::Mouse(B::kLeft, A::kPress, 4, 5, pc::kShift | pc::kAlt | pc::kCtrl)},
      {"Ctrl with the wheel", "<81;5;6M", Event::Mouse(B::kWheelDown, A::kWheel, 4, 5, pc::kCtrl)},
      {"a cell beyond the screen is reported as it is", "<0;300;200M",
       Event::Mouse(B::kLeft, A::kPress, 299, 199)},
  };
  for (const Case& c : cases) {
    const std::vector<Event> want = {c.event, Event::Key(kA)};
    const std::string bytes = CSI + c.report + "a";
    EXPECT_EQ(Whole(bytes), want) << c.what;
    EXPECT_EQ(ByteByByte(bytes), want) << c.what << " (byte by byte)";
  }
}

TEST(MouseReport, MalformedReportsAreDropped) {
  const char* reports[] = {
      "<0;1M",         // two fields
      "<0;1;1;1M",     // four fields
      "<;1;1M",        // an empty field
      "<0;;1M",        //
      "<0;1;M",        //
      "<0;0;1M",       // columns and rows count from 1
      "<0;1;0M",       //
      "<0:1;1;1M",     // a sub-parameter
      "<0;1;1<M",      // a second '<'
      "<0;99999;1M",   // a number too large for a cell
      "<64;1;1m",      // a wheel does not release
      "<192;1;1M",     // no wheel beyond the fourth direction
      "<0;1;1 M",      // an intermediate byte
      "<0;1;1t",       // another final byte
      "<M",            // no fields at all
  };
  for (const char* r : reports) {
    const std::vector<Event> want = {Event::Key(kA)};
    const std::string bytes = CSI + r + "a";
    EXPECT_EQ(Whole(bytes), want) << r;
    EXPECT_EQ(ByteByByte(bytes), want) << r << " (byte by byte)";
  }
}

TEST(MouseReport, KeyWordsAloneLeaveReportsOut) {
  // The key-word form of the decoder, which the key loops read, never sees
  // a mouse event.
  KeyDecoder d;
  std::vector<uint16_t> words;
  d.Feed(CSI + "<0;1;1M" + "a" + CSI + "<0;1;1m", words);
  EXPECT_EQ(words, std::vector<uint16_t>{kA});
}

TEST(MouseReport, ACutReportAtTheWaitIsDropped) {
  EXPECT_TRUE(Whole(CSI + "<0;12").empty());
}

}  // namespace
}  // namespace terevox
