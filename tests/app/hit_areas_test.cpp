// The rectangles a click will be tested against lie where the main screen
// draws their things: each box's corners are its frame's corners, each key
// of the help bar reads its own label.
#include <gtest/gtest.h>

#include <string>

#include "app/background.h"
#include "support/app.h"

namespace terevox {
namespace {

using testing_support::AppTest;

class HitAreas : public AppTest {};

TEST_F(HitAreas, BoxesLieOnTheirFrames) {
  Start();
  const struct {
    const char* what;
    Rect box;
  } boxes[] = {
      {"file box", kFileBox},       {"input field", kInputFieldBox}, {"output field", kOutputFieldBox},
      {"label box", kLabelBox},     {"label field", kLabelFieldBox}, {"mode box", kModeBox},
      {"type box", kTypeBox},       {"options box", kOptionsBox},    {"remarks box", kRemarksBox},
  };
  for (const auto& b : boxes) {
    const Rect& r = b.box;
    EXPECT_EQ(scr.video().Char(0, r.left, r.top), 0xDA) << b.what;
    EXPECT_EQ(scr.video().Char(0, r.right, r.top), 0xBF) << b.what;
    EXPECT_EQ(scr.video().Char(0, r.left, r.bottom), 0xC0) << b.what;
    EXPECT_EQ(scr.video().Char(0, r.right, r.bottom), 0xD9) << b.what;
  }
}

TEST_F(HitAreas, KeysOfTheHelpBarReadTheirLabels) {
  Start();
  for (const char* label : {"[F2]-Start", "[F3]-InputFile", "[F4]-OutputFile", "[F10]-Quit"}) {
    const Rect r = KeyHelpArea(label);
    ASSERT_FALSE(r.empty()) << label;
    EXPECT_EQ(r.height(), 1);
    EXPECT_EQ(Text(0, r.left, r.top, r.width()), label);
  }
  EXPECT_TRUE(KeyHelpArea("[F5]-Preview").empty());
}

}  // namespace
}  // namespace terevox
