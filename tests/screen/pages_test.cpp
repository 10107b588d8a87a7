// Pages, page copies, the cursor, the key reader, the 80 x 50 switch and the
// errno table.
#include <cerrno>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

using PagesTest = ScreenTest;

// The fixture's pattern holds no zero characters, so a cell the clear missed shows up, and the
// bytes around the page's 8000 reveal a clear that runs too far.
TEST_F(PagesTest, ClearPageFillsOnePageAndHomesItsCursor) {
  // The attribute holds the background in its high four bits: 4 and 14 give 4 * 16 + 14 = 4Eh.
  for (auto [back, fore, attr] : {std::tuple{0, 0, 0x00}, {4, 14, 0x4E}}) {
    FillPattern();
    scr.CursorPos(30, 30, 1);
    const Memory before = Snapshot();
    scr.ClearPage(1, back, fore);
    for (int i = 0; i < kVideoBytes; ++i) {
      if (i >= kPageStride && i < kPageStride + kPageBytes) {
        ASSERT_EQ(scr.video().memory[i], (i % 2) ? attr : 0) << i;
      } else {
        ASSERT_EQ(scr.video().memory[i], before[i]) << i;
      }
    }
    EXPECT_EQ(scr.video().cursor[1].left, 0);
    EXPECT_EQ(scr.video().cursor[1].top, 0);
  }
}

TEST_F(PagesTest, ClearPageOfAPageOutsideTheFourChangesNothing) {
  const Memory before = Snapshot();
  scr.ClearPage(4, 0, 0);
  scr.ClearPage(-1, 0, 0);
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(PagesTest, CopyPage) {
  struct Case {
    const char* what;
    int dest, src, bytes;
    int copied;  // bytes from the start of src onto the start of dest
  };
  // A count is cut to one page, 80 x 50 cells of two bytes = 8000, so 20000 copies 8000. A count
  // of 0 or less, or a page copied onto itself, changes nothing.
  const std::vector<Case> cases = {
      {"2 from 1", 2, 1, 8000, 8000},   {"0 from 3", 0, 3, 8000, 8000}, {"3 from 0", 3, 0, 8000, 8000},
      {"first row only", 2, 1, 160, 160}, {"odd count", 1, 2, 7, 7},
      {"more than a page stays in the page", 0, 1, 20000, 8000}, {"largest count", 1, 0, 32767, 8000},
      {"dest 4", 4, 3, 8000, 0},        {"src 7", 1, 7, 8000, 0},       {"dest -1", -1, 0, 8000, 0},
      {"src -1", 0, -1, 8000, 0},       {"same page", 1, 1, 8000, 0},   {"zero bytes", 2, 1, 0, 0},
      {"negative bytes", 2, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillPattern();
    // Make the pages tell apart.
    for (int p = 0; p < kPageCount; ++p) scr.video().Page(p)[3] = static_cast<uint8_t>(0xA0 + p);
    const Memory before = Snapshot();
    scr.CopyPage(c.dest, c.src, c.bytes);
    Memory want = before;
    // Reads from the snapshot, so want does not depend on what CopyPage did. Cases with a page
    // outside 0 to 3 have copied at 0, which also keeps this loop from indexing outside the
    // memory.
    for (int i = 0; i < c.copied; ++i) want[c.dest * kPageStride + i] = before[c.src * kPageStride + i];
    ASSERT_EQ(scr.video().memory, want);
  }
}

TEST_F(PagesTest, FillDaScreenCopiesAnImageOntoOnePage) {
  std::vector<uint8_t> image(kPageBytes);
  // 7 shares no factor with 256, so the values repeat only after 256 bytes and a copy shifted by a
  // few bytes would not match.
  for (int i = 0; i < kPageBytes; ++i) image[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    int page, bytes, copied;
  };
  // The image is exactly one page long, so a longer count must not read
  // past it (AddressSanitizer would see it).
  for (const Case& c : {Case{0, 8000, 8000}, {3, 8000, 8000}, {1, 100, 100}, {2, 8001, 8000}, {0, 32767, 8000},
                        Case{4, 8000, 0}, {-1, 8000, 0}, {1, 0, 0}, {1, -8000, 0}}) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", " << c.bytes << " bytes");
    FillPattern();
    const Memory before = Snapshot();
    scr.FillDaScreen(image.data(), c.bytes, c.page);
    Memory want = before;
    for (int i = 0; i < c.copied; ++i) want[c.page * kPageStride + i] = image[i];
    ASSERT_EQ(scr.video().memory, want);
  }
}

TEST_F(PagesTest, FillDaScreenIsSeenAtOnceOnlyOnTheVisiblePage) {
  std::vector<uint8_t> image(kPageBytes, 0x41);
  scr.SetActivePage(1);
  const std::vector<uint8_t> page1 = platform.shown;
  scr.FillDaScreen(image.data(), kPageBytes, 0);
  // Delay presents the visible page before it waits, so the comparison below sees a fresh picture.
  // Without it, an unchanged picture would say nothing about where the image went.
  scr.Delay(1);
  EXPECT_EQ(platform.shown, page1);
  scr.SetActivePage(0);
  EXPECT_EQ(platform.shown, image);
}

TEST_F(PagesTest, SetActivePageShowsThePageAndItsCursor) {
  scr.CursorPos(12, 34, 2);
  scr.CursorArt(14, 15, 0);
  const int before = platform.presents;
  scr.SetActivePage(2);
  EXPECT_EQ(scr.GetActivePage(), 2);
  EXPECT_EQ(platform.presents, before + 1);
  EXPECT_EQ(platform.shown, std::vector<uint8_t>(scr.video().Page(2), scr.video().Page(2) + kPageBytes));
  EXPECT_EQ(platform.shown_cursor.left, 12);
  EXPECT_EQ(platform.shown_cursor.top, 34);
  EXPECT_TRUE(platform.shown_cursor_visible);

  // There is no page 4: the visible page stays.
  scr.SetActivePage(4);
  scr.SetActivePage(-1);
  EXPECT_EQ(scr.GetActivePage(), 2);
}

TEST_F(PagesTest, CursorPositionIsPerPageAndTheShapeDecidesVisibility) {
  scr.CursorPos(5, 6, 1);
  scr.CursorPos(70, 40, 0);
  scr.CursorPos(1, 1, 4);  // no such page: ignored
  EXPECT_EQ(scr.video().cursor[1].left, 5);
  EXPECT_EQ(scr.video().cursor[1].top, 6);
  EXPECT_EQ(scr.video().cursor[0].left, 70);
  EXPECT_EQ(scr.video().cursor[0].top, 40);

  struct Case {
    int top, bottom;
    bool visible;
  };
  // The three hidden shapes all have bit 20h set in the start line (-1 and 255 both end in the
  // byte FFh), while 14 and 6 do not. An end line of 7 occurs both hidden and visible, so it does
  // not decide.
  for (const Case& c : {Case{14, 15, true}, {-1, -1, false}, {255, 255, false}, {0x20, 7, false}, {6, 7, true}}) {
    scr.CursorArt(c.top, c.bottom, 0);
    // Switching to the page already shown presents it again, so the flag read below belongs to the
    // shape just set.
    scr.SetActivePage(0);
    EXPECT_EQ(platform.shown_cursor_visible, c.visible) << c.top;
  }
  EXPECT_EQ(scr.video().cursor_start, 6);
}

TEST_F(PagesTest, ReadKeyPresentsFirstThenSplitsTheKeyWord) {
  struct Case {
    uint16_t constant, word;
  };
  // The constants the program compares against, and their key words.
  for (const Case& c : {Case{KEY_F2, 0x3C00}, {KEY_F3, 0x3D00}, {KEY_F4, 0x3E00}, {KEY_F10, 0x4400},
                        {KEY_ALT_M, 0x3200}, {KEY_ALT_T, 0x1400}, {KEY_ALT_R, 0x1300}, {KEY_ALT_O, 0x1800},
                        {KEY_ALT_L, 0x2600}, {KEY_UP, 0x48E0}, {KEY_DOWN, 0x50E0}, {KEY_ENTER, 0x1C0D},
                        {KEY_SPACE, 0x3920}, {KEY_PAD_PLUS, 0x4E2B}, {KEY_PAD_MINUS, 0x4A2D},
                        {KEY_ALT_PAD_PLUS, 0x4E00}, {KEY_ALT_PAD_MINUS, 0x4A00}, {KEY_BACKSPACE, 0x0E08},
                        {KEY_ESC, 0x011B}}) {
    EXPECT_EQ(c.constant, c.word);
  }
  EXPECT_EQ(SCAN_K, 0x25);

  struct Split {
    uint16_t word;
    uint8_t high, low;
  };
  // The first three words share the high byte 25h, which is SCAN_K, and differ only in the low
  // byte: a test for that key by its high byte accepts all three.
  for (const Split& s : {Split{0x256B, 0x25, 0x6B}, {0x250B, 0x25, 0x0B}, {0x2500, 0x25, 0x00},
                         {0x48E0, 0x48, 0xE0}, {0xE00D, 0xE0, 0x0D}, {0x0000, 0, 0}, {0xFFFF, 0xFF, 0xFF}}) {
    // Neighbouring cases have different low bytes, so a picture left over from the round before
    // would not match.
    scr.PutC(0, 0, static_cast<uint8_t>(s.low), 7, 0, 1, 0);
    uint8_t seen = 0;
    // Runs as the key is fetched, which pins the order: the present has to be done by then, or the
    // hook sees the old cell.
    platform.before_key = [&](uint16_t) { seen = platform.shown[0]; };
    platform.Press(s.word);
    scr.ReadKey();
    EXPECT_EQ(seen, s.low) << "the cell written before the read was presented";
    EXPECT_EQ(scr.KeyWordSize, s.word);
    EXPECT_EQ(scr.KeyHighByte, s.high);
    EXPECT_EQ(scr.KeyLowByte, s.low);
  }
}

TEST_F(PagesTest, ClearKeyBufferDropsOnlyKeysTypedAheadAndNeverWaits) {
  scr.ClearKeyBuffer();  // nothing typed ahead: returns at once, reads nothing
  platform.TypeAhead(KEY_ENTER);
  platform.TypeAhead(KEY_ESC);
  // Press scripts a key for a later read, whereas TypeAhead makes it wait already; ClearKeyBuffer
  // drops only the latter kind.
  platform.Press(KEY_F2);
  scr.ClearKeyBuffer();
  EXPECT_TRUE(platform.typed_ahead.empty());
  scr.ReadKey();
  EXPECT_EQ(scr.KeyWordSize, KEY_F2);
}

TEST_F(PagesTest, Font8x8SwitchesToABlankScreenOnPageZero) {
  // Starting from page 2 over the fixture's pattern means that page 0 and the zeroed memory, gaps
  // between pages included, are the work of Font8x8.
  scr.SetActivePage(2);
  scr.CursorArt(14, 15, 0);
  scr.Font8x8();
  EXPECT_TRUE(platform.in_text_screen);
  EXPECT_EQ(scr.GetActivePage(), 0);
  for (uint8_t b : scr.video().memory) ASSERT_EQ(b, 0);
  EXPECT_EQ(platform.console, "");
}

TEST_F(PagesTest, Font8x8FailureWritesItsTextAndEndsWithStatus36) {
  // Standard output is the same with or without a reason; the reason goes
  // to standard error only.
  for (const std::string reason : {"", "standard input is not a terminal"}) {
    platform.console.clear();
    platform.errors.clear();
    platform.can_show_8x50 = false;
    platform.refusal_reason = reason;
    int status = -1;
    try {
      scr.Font8x8();
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 36);
    // The text has a zero byte inside it, so its length is passed explicitly: sizeof less one
    // drops only the closing terminator, while a plain C string would end after the first 48
    // characters.
    const char expected[] = "\n\rYour Computer does not support the 8x8 Mode!\n\r\0Program terminated.\n\r";
    EXPECT_EQ(platform.console, std::string(expected, sizeof expected - 1));
    EXPECT_EQ(platform.console.size(), 70u);
    EXPECT_EQ(platform.console.find('$'), std::string::npos);
    EXPECT_FALSE(platform.in_text_screen);
    EXPECT_EQ(platform.errors, reason.empty() ? "" : "terevox: " + reason + ". Try 'terevox --help'.\n");
  }
}

TEST_F(PagesTest, SetVideoModeThreeGivesTheDisplayBack) {
  // The text screen has to be entered first, or in_text_screen would be false without SetVideoMode
  // doing anything.
  scr.Font8x8();
  scr.SetVideoMode(3);
  EXPECT_FALSE(platform.in_text_screen);
}

TEST_F(PagesTest, DelayPresentsThenWaits) {
  scr.PutC(0, 0, 'd', 7, 0, 1, 0);
  uint8_t seen = 0;
  platform.during_delay = [&](int) { seen = platform.shown[0]; };
  scr.Delay(100);
  EXPECT_EQ(platform.delays, std::vector<int>{100});
  EXPECT_EQ(seen, 'd');
}

// The common errors are checked through the box that shows them; any other
// error number gives the general failure of an unknown locus.
TEST(DosErrorTable, UnknownErrorsGiveTheGeneralFailure) {
  // 0 and a negative number get the same result as errno values without an entry of their own, so
  // the caller receives a filled DOSERROR for them too.
  for (int error_number : {0, EPIPE, ETIMEDOUT, -5}) {
    const DOSERROR d = DosErrorFromErrno(error_number);
    EXPECT_EQ(d.de_exterror, 0x1F) << error_number;
    EXPECT_EQ(d.de_class, 0x0D) << error_number;
    EXPECT_EQ(d.de_action, 0x04) << error_number;
    EXPECT_EQ(d.de_locus, 0x01) << error_number;
  }
}

}  // namespace
}  // namespace terevox
