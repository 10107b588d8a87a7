// The modal message box: its page, layout, closing keys, typed-ahead keys and
// the error line.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace terevox {
namespace {

// Sets up the visible page and cursor as a caller would and gives the tests copies of pages and of
// the keys not yet read. A test ends its key script with kSentinel; if that is all that remains,
// the box read its own keys and no more.
class MsgBoxTest : public ScreenTest {
 protected:
  static constexpr uint16_t kSentinel = 0x1E61;  // 'a', left for the caller

  // Shows page `visible` the way the program does before it calls the box.
  void Show(int visible) {
    scr.SetActivePage(visible);
    // The cursor is made visible first, so that the tests can tell that the box hides it.
    scr.CursorArt(14, 15, 0);
  }
  std::vector<uint8_t> PageBytes(int page) const {
    const uint8_t* p = scr.video().Page(page);
    return {p, p + kPageBytes};
  }
  std::vector<uint16_t> Left() const { return {platform.script.begin(), platform.script.end()}; }
};

TEST_F(MsgBoxTest, ErrorBoxIsDrawnOnTheNextPageOverACopyOfTheVisibleOne) {
  Show(1);
  const Memory before = Snapshot();
  std::vector<uint8_t> shown_while_waiting;
  bool cursor_while_waiting = true;
  // The hook runs as a key is read, the only moment at which the open box can be observed. It
  // copies the shown page because the box goes on to redraw it and switch pages.
  platform.before_key = [&](uint16_t) {
    shown_while_waiting = platform.shown;
    cursor_while_waiting = platform.shown_cursor_visible;
  };
  platform.Press({KEY_ENTER, kSentinel});
  scr.DrawMsgBox("ERROR: can't open file.", MSGBOX_ERROR, ENOENT);

  // Only page 2 was written.
  for (int off : Changed(before)) ASSERT_TRUE(off >= 2 * kPageStride && off < 2 * kPageStride + kPageBytes) << off;
  // While waiting the box was shown with its button raised; afterwards the
  // button stays drawn pressed.
  Screen raised(platform);
  // The copy holds the box in its final state with the button pressed. Drawing only the button
  // raised on top of it rebuilds what was shown while waiting, so this has to come after
  // DrawMsgBox has returned.
  raised.video() = scr.video();
  raised.DrawButton_UP(35, 16, "   OK   ", 0, 4, 5, 2);
  const uint8_t* raised_page = raised.video().Page(2);
  EXPECT_EQ(shown_while_waiting, std::vector<uint8_t>(raised_page, raised_page + kPageBytes));
  EXPECT_FALSE(cursor_while_waiting);

  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const Cell under = At(before, 1, col, row), got = At(2, col, row);
      // The box covers columns 25 to 54 and rows 9 to 20, its shadow column 55 and row 21.
      // Everything else on page 2 must equal page 1 as it was before the call.
      const bool in_box = col >= 25 && col <= 54 && row >= 9 && row <= 20;
      const bool in_shadow = (col == 55 && row >= 10 && row <= 21) || (row == 21 && col >= 26 && col <= 55);
      if (in_shadow) {
        ASSERT_EQ(got, (Cell{under.ch, 0x08})) << col << "," << row;
      } else if (!in_box) {
        ASSERT_EQ(got, under) << col << "," << row;
      }
    }
  EXPECT_EQ(At(2, 25, 9), (Cell{0xC9, 0x7F}));
  EXPECT_EQ(At(2, 54, 9), (Cell{0xBB, 0x78}));
  EXPECT_EQ(At(2, 54, 20), (Cell{0xBC, 0x78}));
  // The inside is 28 columns wide, 26 to 53. Texts are compared at full width, so that the padding
  // is checked as well.
  EXPECT_EQ(Text(2, 26, 10, 28), "        -=[ERROR]=-         ");
  for (int col = 26; col <= 53; ++col) {
    EXPECT_EQ(At(2, col, 10).attr, 0x4E) << col;
    EXPECT_EQ(At(2, col, 11), (Cell{0xC4, 0x78})) << col;
  }
  EXPECT_EQ(Text(2, 26, 13, 28), " ERROR: can't open file.    ");
  EXPECT_EQ(Text(2, 26, 14, 28), " extcode: 02h [08h/03h/02h] ");
  // The same text is also left in the screen object for the caller, without the padding.
  EXPECT_EQ(scr.ErrorCodeOut, "extcode: 02h [08h/03h/02h]");
  for (int col = 26; col <= 53; ++col) {
    EXPECT_EQ(At(2, col, 13).attr, 0x70) << col;
    EXPECT_EQ(At(2, col, 14).attr, 0x70) << col;
  }
  // The button stays drawn pressed.
  EXPECT_EQ(Text(2, 36, 17, 8), "   OK   ");
  EXPECT_EQ(At(2, 40, 17), (Cell{'K', 0x74}));
  EXPECT_EQ(At(2, 35, 16), (Cell{0xDA, 0x78}));
  EXPECT_EQ(At(2, 44, 18), (Cell{0xD9, 0x7F}));

  // Page 1 is visible again, unchanged, with the cursor hidden.
  EXPECT_EQ(scr.GetActivePage(), 1);
  EXPECT_EQ(platform.shown, PageBytes(1));
  EXPECT_FALSE(platform.shown_cursor_visible);
  EXPECT_FALSE(scr.video().CursorVisible());
  // Enter was used up by the box, and nothing after it was taken from the script.
  EXPECT_EQ(Left(), std::vector<uint16_t>{kSentinel});
}

TEST_F(MsgBoxTest, PressedButtonIsShownDuringTheHundredMillisecondWait) {
  Show(1);
  std::vector<uint8_t> shown_during_wait;
  platform.during_delay = [&](int) { shown_during_wait = platform.shown; };
  platform.Press({KEY_ESC});
  scr.DrawMsgBox("x", MSGBOX_ERROR);
  // Exactly one delay of 100 is expected, whatever key closes the box.
  EXPECT_EQ(platform.delays, std::vector<int>{100});
  EXPECT_EQ(shown_during_wait, PageBytes(2));
  ASSERT_EQ(shown_during_wait.size(), size_t{kPageBytes});
  // Row 16, column 35 is the button's top left corner; the + 1 selects its attribute byte.
  EXPECT_EQ(shown_during_wait[(16 * kColumns + 35) * 2 + 1], 0x78);  // pressed: dark top-left
}

TEST_F(MsgBoxTest, ClosingKeys) {
  struct Case {
    const char* key;
    uint16_t word;
    bool closes;
  };
  // The high byte of a word is the scan code and the low byte the character. K closes by scan code
  // 25h alone, so it works with any modifier, even when Alt leaves the character 0. Enter and Esc
  // must match as whole words, which is why Ctrl+Enter, with the same scan code but 0Ah, does not
  // close the box.
  const std::vector<Case> cases = {
      {"k", 0x256B, true},         {"K", 0x254B, true},           {"Ctrl+K", 0x250B, true},
      {"Alt+K", 0x2500, true},     {"Enter", 0x1C0D, true},       {"Esc", 0x011B, true},
      {"keypad Enter", 0xE00D, false}, {"Ctrl+Enter", 0x1C0A, false}, {"Alt+Enter", 0x1C00, false},
      {"Alt+Esc", 0x0100, false},  {"Space", 0x3920, false},      {"keypad +", 0x4E2B, false},
      {"F10", 0x4400, false},      {"Alt+J", 0x2400, false},      {"Alt+L", 0x2600, false},
      {"character k without scan code", 0x006B, false},           {"character Enter, other scan", 0x000D, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The sentinel of the case before is still in the script and would be read as this case's
    // first key.
    platform.script.clear();
    Show(0);
    // Enter follows the key under test as a probe. If that key closes the box, Enter is still in
    // the script afterwards; if not, Enter is read, closes the box, and only the sentinel remains.
    platform.Press({c.word, KEY_ENTER, kSentinel});
    scr.DrawMsgBox("m", MSGBOX_INFO);
    const std::vector<uint16_t> left =
        c.closes ? std::vector<uint16_t>{KEY_ENTER, kSentinel} : std::vector<uint16_t>{kSentinel};
    EXPECT_EQ(Left(), left);
    EXPECT_EQ(scr.GetActivePage(), 0);
  }
}

TEST_F(MsgBoxTest, KeyWaitingWhenTheBoxOpensIsItsFirstKey) {
  // A second Enter typed ahead in a file window closes the box at once.
  Show(1);
  platform.TypeAhead(KEY_ENTER);
  // The script holds no closing key, so the box can only close through the one typed ahead. It
  // must therefore not flush the keyboard before its first read.
  platform.Press({kSentinel});
  scr.DrawMsgBox("m", MSGBOX_ERROR);
  EXPECT_TRUE(platform.typed_ahead.empty());
  EXPECT_EQ(Left(), std::vector<uint16_t>{kSentinel});
  EXPECT_EQ(platform.delays, std::vector<int>{100});
}

TEST_F(MsgBoxTest, KeysTypedAheadWhileOpenOrDuringTheWaitNeverReachTheCaller) {
  Show(1);
  // Waiting: a non-closing key, with a closing key queued behind it, which
  // the flush after each read throws away.
  platform.TypeAhead(0x1E61);
  platform.TypeAhead(KEY_ENTER);
  int reads = 0;
  platform.before_key = [&](uint16_t) {
    // Keys that arrive while the box handles a read are typed ahead too.
    if (++reads == 2) platform.TypeAhead(0x2064);
  };
  platform.during_delay = [&](int) {
    // A closing key and F2 pressed during the wait come after the last read, so another flush is
    // needed once the wait is over.
    platform.TypeAhead(KEY_ENTER);
    platform.TypeAhead(0x3C00);
  };
  platform.Press({0x3920, KEY_ESC, kSentinel});
  scr.DrawMsgBox("m", MSGBOX_ERROR);
  // The first flush drops the Enter queued behind "a". Had it survived, it would have closed the
  // box on the second read.
  EXPECT_EQ(reads, 3);  // 'a', Space, Esc
  EXPECT_TRUE(platform.typed_ahead.empty());
  EXPECT_EQ(Left(), std::vector<uint16_t>{kSentinel});
  // The caller's next read gets the sentinel rather than one of the keys thrown away.
  scr.ReadKey();
  EXPECT_EQ(scr.KeyWordSize, kSentinel);
}

TEST_F(MsgBoxTest, InfoBoxAndBoxWithoutKindHaveNoErrorLine) {
  struct Case {
    int kind;
    const char* title;
    uint8_t title_attr;
  };
  // Kinds other than error and info, negative ones included, get a blank title in the box's own
  // 70h instead of a coloured bar.
  for (const Case& c : {Case{MSGBOX_INFO, "         -=[INFO]=-         ", 0x1B},
                        Case{0, "                            ", 0x70}, Case{17, "                            ", 0x70},
                        Case{-1, "                            ", 0x70}}) {
    SCOPED_TRACE(c.kind);
    FillPattern();
    // Cleared so that the check at the end shows whether the box wrote to it.
    scr.ErrorCodeOut.clear();
    Show(0);
    platform.Press({KEY_ENTER});
    // An error number is passed on purpose: only the error kind may turn it into a line.
    scr.DrawMsgBox("note", c.kind, ENOENT);
    EXPECT_EQ(Text(1, 26, 10, 28), c.title);
    for (int col = 26; col <= 53; ++col) EXPECT_EQ(At(1, col, 10).attr, c.title_attr) << col;
    EXPECT_EQ(Text(1, 26, 13, 28), " note                       ");
    EXPECT_EQ(Text(1, 26, 14, 28), std::string(28, ' '));
    EXPECT_EQ(scr.ErrorCodeOut, "");
  }
}

TEST_F(MsgBoxTest, ErrorLineForCommonFailures) {
  struct Case {
    int error_number;
    const char* line;
  };
  // The line is always 26 characters, columns 27 to 52, which leaves column 53 blank. Error number
  // 0 still gives a line, with code 1fh.
  for (const Case& c : {Case{ENOENT, "extcode: 02h [08h/03h/02h]"}, Case{ENOTDIR, "extcode: 03h [08h/03h/02h]"},
                        Case{EACCES, "extcode: 05h [03h/03h/02h]"}, Case{EMFILE, "extcode: 04h [01h/04h/01h]"},
                        Case{ENOSPC, "extcode: 27h [01h/04h/02h]"}, Case{0, "extcode: 1fh [0dh/04h/01h]"}}) {
    SCOPED_TRACE(c.line);
    FillPattern();
    Show(1);
    platform.Press({KEY_ENTER});
    scr.DrawMsgBox("ERROR: can't create file.", MSGBOX_ERROR, c.error_number);
    EXPECT_EQ(Text(2, 27, 14, 26), c.line);
    EXPECT_EQ(At(2, 53, 14), (Cell{' ', 0x70}));
    EXPECT_EQ(Text(2, 27, 13, 25), "ERROR: can't create file.");
  }
}

TEST_F(MsgBoxTest, CursorIsHiddenAfterwardsWhateverItsShape) {
  // 255 is the hidden shape itself, so a cursor that was already hidden must stay hidden too.
  for (int start : {14, 6, 0, 255}) {
    Show(1);
    scr.CursorArt(start, 15, 0);
    platform.Press({KEY_ESC});
    scr.DrawMsgBox("m", MSGBOX_ERROR);
    EXPECT_EQ(scr.video().cursor_start, 255);
    EXPECT_EQ(scr.video().cursor_end, 255);
  }
}

TEST_F(MsgBoxTest, WithPageThreeVisibleTheBoxUsesPageTwo) {
  // Page 3 is the last one, so there is no next page to draw on and the box goes to the page
  // before it.
  Show(3);
  const std::vector<uint8_t> page3 = PageBytes(3);
  std::vector<uint8_t> shown_while_waiting;
  platform.before_key = [&](uint16_t) { shown_while_waiting = platform.shown; };
  platform.Press({KEY_ENTER});
  scr.DrawMsgBox("m", MSGBOX_INFO);
  // Rows above the button: the button was raised then, pressed now.
  const std::vector<uint8_t> page2 = PageBytes(2);
  ASSERT_EQ(shown_while_waiting.size(), page2.size());
  // 16 rows of 80 cells with 2 bytes each are compared, which stops just above the button's first
  // row, 16.
  EXPECT_TRUE(std::equal(page2.begin(), page2.begin() + 16 * kColumns * 2, shown_while_waiting.begin()));
  EXPECT_EQ(Text(2, 26, 10, 28), "         -=[INFO]=-         ");
  // Cell (0, 0) lies outside the box and its shadow, so it still shows the copied background.
  EXPECT_EQ(At(2, 0, 0), At(3, 0, 0));  // over a copy of page 3
  EXPECT_EQ(PageBytes(3), page3);
  EXPECT_EQ(scr.GetActivePage(), 3);
}

}  // namespace
}  // namespace terevox
