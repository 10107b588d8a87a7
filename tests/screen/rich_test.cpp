// Page 3's 24-bit cells: what PutRgb writes, which writes drop the colours
// again, and that no other page is touched.
#include <functional>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using RichTest = ScreenTest;

constexpr Rgb kOrange{250, 90, 80}, kNavy{0, 0, 100};

TEST_F(RichTest, PutRgbWritesTheCellWithItsNearestTextColours) {
  const Memory before = Snapshot();
  scr.PutRgb(10, 20, 0xDF, kOrange, kNavy);
  // This orange is nearest light red (12), navy nearest blue (1).
  EXPECT_EQ(At(3, 10, 20), (Cell{0xDF, Attribute(1, 12)}));
  EXPECT_EQ(scr.video().rich[20 * kColumns + 10], (RgbCell{kOrange, kNavy, true}));
  // Nothing else of the video memory changed, no other cell has colours.
  Memory after = Snapshot();
  const int at = 3 * kPageStride + (20 * kColumns + 10) * 2;
  after[at] = before[at];
  after[at + 1] = before[at + 1];
  EXPECT_EQ(after, before);
  int coloured = 0;
  for (const RgbCell& c : scr.video().rich) coloured += c.set;
  EXPECT_EQ(coloured, 1);
  // Outside the screen: nothing.
  scr.PutRgb(80, 0, 'x', kOrange, kNavy);
  scr.PutRgb(0, -1, 'x', kOrange, kNavy);
  EXPECT_EQ(scr.video().rich[0].set, false);
}

TEST_F(RichTest, PlainWritesOverACellDropItsColoursOnPageThreeOnly) {
  const std::vector<uint8_t> image(kPageBytes, 0x41);
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> cases = {
      {"PutC over it", [](Screen& s) { s.PutC(9, 20, 'x', 0, 7, 3, 3); }},
      {"PutString over it", [](Screen& s) { s.PutString(8, 20, "abc", 0, 7, 3); }},
      {"Shadow over it", [](Screen& s) { s.Shadow(0, 20, 79, 20, 3); }},
      {"ClearPage", [](Screen& s) { s.ClearPage(3, 0, 0); }},
      {"CopyPage onto it", [](Screen& s) { s.CopyPage(3, 0, kPageBytes); }},
      {"FillDaScreen onto it", [&image](Screen& s) { s.FillDaScreen(image.data(), kPageBytes, 3); }},
  };
  for (const auto& [name, write] : cases) {
    scr.PutRgb(10, 20, 0xDF, kOrange, kNavy);
    write(scr);
    EXPECT_FALSE(scr.video().rich[20 * kColumns + 10].set) << name;
  }
  // The same writes elsewhere leave the colours alone.
  scr.PutRgb(10, 20, 0xDF, kOrange, kNavy);
  scr.PutC(10, 20, 'x', 0, 7, 1, 2);
  scr.ClearPage(1, 0, 0);
  scr.CopyPage(2, 3, kPageBytes);
  scr.PutC(11, 20, 'x', 0, 7, 1, 3);
  EXPECT_TRUE(scr.video().rich[20 * kColumns + 10].set);
}

TEST_F(RichTest, TheHeadlessPlatformRecordsTheColoursOfPageThreeWhenShown) {
  scr.PutRgb(0, 0, 0xDF, kOrange, kNavy);
  scr.SetActivePage(0);
  EXPECT_TRUE(platform.shown_rich.empty());
  scr.SetActivePage(3);
  ASSERT_EQ(platform.shown_rich.size(), static_cast<size_t>(kPageCells));
  EXPECT_EQ(platform.shown_rich[0], (RgbCell{kOrange, kNavy, true}));
  EXPECT_FALSE(platform.shown_rich[1].set);
}

}  // namespace
}  // namespace terevox
