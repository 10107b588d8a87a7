// The input and output file windows: the line editor, the test open, the
// error box and the file box of the main screen, on real files in a scratch
// directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/app.h"
#include "support/scratch.h"

namespace terevox {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// What the user saw when the program asked for a key.
struct Seen {
  int page;
  // Two bytes for each screen cell, the character and then its attribute, in rows of 80 cells.
  // Text() and Attr() rely on that layout.
  std::vector<uint8_t> cells;
  bool cursor_visible;
  int cursor_left, cursor_top;
  int shape_start, shape_end;
  // The cell index is row * 80 + col and the byte offset twice that: column 11 of row 11 is cell
  // 891, its character byte 1782 and its attribute byte 1783. A run past column 79 continues in
  // the next row.
  std::string Text(int col, int row, int len) const {
    std::string s;
    for (int n = 0; n < len; ++n) s += static_cast<char>(cells[(row * 80 + col + n) * 2]);
    return s;
  }
  uint8_t Attr(int col, int row) const { return cells[(row * 80 + col) * 2 + 1]; }
};

class FileWindow : public AppTest {
 protected:
  ScratchDir dir;
  // One entry for each key asked for, taken before the key arrives: seen[0] is the window as it
  // opens, seen[n] the screen after n keys. It grows over several Run() calls, so a test that
  // indexes a later window clears it first.
  std::vector<Seen> seen;

  void SetUp() override {
    Start();
    p.before_key = [this](uint16_t) {
      // The braces fill Seen by position. The members have to keep this order, since several are
      // plain ints and a swap would still compile.
      seen.push_back({scr.GetActivePage(), p.shown, p.shown_cursor_visible, p.shown_cursor.left,
                      p.shown_cursor.top, scr.video().cursor_start, scr.video().cursor_end});
    };
  }

  // Runs one window with the keys pressed so far. False when the keys ran out
  // before the window closed.
  bool Run(bool output) {
    // Running out of keys is an expected end. The exception leaves the window's loop without an
    // Enter or Esc, so the editor's state and page 1 can still be examined afterwards.
    try {
      output ? t.OpenOutputfileWin() : t.OpenInputfileWin();
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  // True means the name was accepted. A refused name leads to the error box, which asks for a key
  // that is not there, so Run() gives false.
  bool ChooseInput(const std::string& name) {
    Type(name);
    p.Press(KEY_ENTER);
    return Run(false);
  }
  bool ChooseOutput(const std::string& name) {
    Type(name);
    p.Press(KEY_ENTER);
    return Run(true);
  }
  // Points into the live video memory. A test that compares before and after has to copy the page
  // first.
  const uint8_t* Main() { return scr.video().Page(0); }
  std::string Field(const Seen& s) { return s.Text(11, 11, 58); }
};

TEST_F(FileWindow, WindowIsDrawnOnPageOneOverTheMainScreen) {
  std::vector<uint8_t> main_before(Main(), Main() + kPageBytes);
  // Esc is the single key, so exactly one frame is recorded and it shows the untouched window.
  p.Press(KEY_ESC);
  ASSERT_TRUE(Run(false));
  ASSERT_EQ(seen.size(), 1u);
  const Seen& w = seen[0];
  EXPECT_EQ(w.page, 1);
  // The title bar fills columns 7 to 72: 15 characters of text and 51 blanks make 66. The output
  // window's title is one letter longer and gets 50.
  EXPECT_EQ(w.Text(7, 6, 66), "  >>> inputfile" + std::string(51, ' '));
  EXPECT_EQ(w.Attr(7, 6), 0x1F);
  EXPECT_EQ(w.Attr(72, 6), 0x1F);
  EXPECT_EQ(w.Text(7, 7, 66), std::string(66, '\xC4'));
  EXPECT_EQ(w.Attr(40, 7), 0x78);
  EXPECT_EQ(w.Text(6, 5, 1), "\xC9");
  EXPECT_EQ(w.Attr(6, 5), 0x7F);
  EXPECT_EQ(w.Text(73, 5, 1), "\xBB");
  EXPECT_EQ(w.Attr(73, 5), 0x78);
  EXPECT_EQ(w.Attr(74, 10), 0x08);  // shadow
  EXPECT_EQ(w.Attr(7, 17), 0x08);
  EXPECT_EQ(w.Text(8, 9, 1), "\xDA");  // inner frame, raised
  EXPECT_EQ(w.Attr(8, 9), 0x7F);
  EXPECT_EQ(w.Text(10, 10, 1), "\xDA");  // edit field, sunken
  // A sunken frame exchanges the two edge attributes of a raised one: 0x78 at the top left and
  // 0x7F at the bottom right.
  EXPECT_EQ(w.Attr(10, 10), 0x78);
  EXPECT_EQ(w.Attr(69, 12), 0x7F);
  EXPECT_EQ(Field(w), std::string(58, ' '));
  EXPECT_EQ(w.Attr(11, 11), 0x70);
  EXPECT_EQ(w.Text(2, 1, 7), "Terevox");  // the copy of the main screen around it
  EXPECT_TRUE(w.cursor_visible);
  EXPECT_EQ(w.cursor_left, 11);
  EXPECT_EQ(w.cursor_top, 11);
  EXPECT_EQ(w.shape_start, 14);
  EXPECT_EQ(w.shape_end, 15);
  // Esc: back to the unchanged main screen, cursor hidden.
  EXPECT_EQ(scr.GetActivePage(), 0);
  EXPECT_FALSE(scr.video().CursorVisible());
  EXPECT_EQ(std::vector<uint8_t>(Main(), Main() + kPageBytes), main_before);

  seen.clear();
  p.Press(KEY_ESC);
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(seen[0].Text(7, 6, 66), "  >>> outputfile" + std::string(50, ' '));
}

TEST_F(FileWindow, AcceptedInputFillsTheFileBox) {
  fs::create_directory(dir / "sub");
  const std::string path = dir.Make("sub/PICTURE.RAW", std::string(17, 'x'));
  ASSERT_TRUE(ChooseInput(path));
  EXPECT_STREQ(t.st.Inputfile, path.c_str());
  EXPECT_EQ(t.st.TESTDUMMY, 1);
  // The name takes columns 15 to 22, the dot column 23 and the extension 24 to 26; three blanks
  // follow. "PICTURE" has seven letters, so column 22 is padding and has an attribute of its own.
  EXPECT_EQ(Text(0, 15, 5, 15), "PICTURE .RAW   ");
  EXPECT_EQ(Attr(0, 15, 5), 0x7C);
  EXPECT_EQ(Attr(0, 23, 5), 0x7C);
  EXPECT_EQ(Attr(0, 22, 5), 0x77);
  EXPECT_EQ(Text(0, 15, 6, 19), Padded("17 byte", 19));
  EXPECT_EQ(Attr(0, 15, 6), 0x7C);
  EXPECT_STREQ(t.st.InputfileLength, "17 byte");
  EXPECT_EQ(Text(0, 3, 5, 11), "Inputfile.:");  // the label stays
  EXPECT_EQ(scr.GetActivePage(), 0);
  EXPECT_FALSE(scr.video().CursorVisible());
  // Accepting a name empties the edit buffer. After Esc it still holds the typed text, which
  // BackspaceRules makes use of.
  EXPECT_EQ(t.st.GetInPutFileMEM[0], '\0');
}

TEST_F(FileWindow, NamePartAndExtensionAreCutForTheFileBox) {
  struct Case {
    const char* name;
    const char* shown;  // columns 15-29 of row 5
  };
  // The order matters: "noext" comes after a name with an extension, so a ".ext" left over in the
  // box would show.
  const Case cases[] = {
      {"a.b", "a       .b     "},
      {"verylongname.extension", "verylong.ext   "},
      {"noext", "noext          "},
      {"eight888.asm", "eight888.asm   "},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Make(c.name, "");
    ASSERT_TRUE(ChooseInput(path)) << c.name;
    EXPECT_EQ(Text(0, 15, 5, 15), c.shown) << c.name;
    EXPECT_STREQ(t.st.Inputfile, path.c_str()) << "kept whole";
  }
}

TEST_F(FileWindow, SecondInputReplacesTheFirst) {
  // The first name fills the box as "longerna.dat", so letters that the short second name failed
  // to overwrite would be seen.
  ASSERT_TRUE(ChooseInput(dir.Make("longername.data", "123456")));
  const std::string second = dir.Make("b.c", "1");
  ASSERT_TRUE(ChooseInput(second));
  EXPECT_STREQ(t.st.Inputfile, second.c_str());
  EXPECT_EQ(Text(0, 15, 5, 15), "b       .c     ");
  EXPECT_EQ(Text(0, 15, 6, 19), Padded("1 byte", 19));
  EXPECT_EQ(t.st.TESTDUMMY, 1);
}

// The input window takes only data a run can read; everything else gets the
// error box with the failed call's error, and the window stays open.
TEST_F(FileWindow, InputThatCannotBeReadIsRefused) {
  fs::create_directory(dir / "adir");
  dir.Make("plain", "");
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open in the tested
  // code would hang the test here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    const char* error_line;
  };
  const Case cases[] = {
      {"", "extcode: 02h [08h/03h/02h]"},  // empty field: no such file
      {(dir / "missing.bin"), "extcode: 02h [08h/03h/02h]"},
      {(dir / "plain/x.bin"), "extcode: 03h [08h/03h/02h]"},  // a file used as a directory
      {(dir / "adir"), "extcode: 05h [03h/03h/02h]"},
      {(dir / "fifo"), "extcode: 0fh [08h/03h/02h]"},  // no writer: must not wait for one
      {"/dev/null", "extcode: 0fh [08h/03h/02h]"},
  };
  for (const Case& c : cases) {
    seen.clear();
    Type(c.name);
    p.Press({KEY_ENTER, KEY_ENTER, KEY_ESC});
    ASSERT_TRUE(Run(false)) << c.name;
    // With n letters typed, n + 3 keys are asked for: seen[n] is the complete field, seen[n + 1]
    // the error box after the first Enter, seen[n + 2] the window again after the second. For the
    // empty name these are 0, 1 and 2.
    ASSERT_EQ(seen.size(), c.name.size() + 3) << c.name;
    const Seen& box = seen[c.name.size() + 1];
    EXPECT_EQ(box.page, 2) << c.name;
    EXPECT_EQ(box.Text(27, 13, 23), "ERROR: can't open file.") << c.name;
    EXPECT_EQ(box.Text(27, 14, 26), c.error_line) << c.name;
    const Seen& after = seen.back();
    EXPECT_EQ(after.page, 1) << c.name;
    EXPECT_EQ(Field(after), Padded(c.name.substr(0, 58), 58)) << c.name;
    EXPECT_TRUE(after.cursor_visible) << c.name;
    EXPECT_EQ(after.shape_start, 14) << "the typing shape is set again";
    // Holds only while the whole name fits the 58 columns, so the scratch directory's path has to
    // stay short.
    EXPECT_EQ(after.cursor_left, 11 + static_cast<int>(c.name.size())) << c.name;
    EXPECT_EQ(t.st.TESTDUMMY, 0);
    EXPECT_STREQ(t.st.Inputfile, "");
    EXPECT_EQ(Text(0, 15, 5, 15), std::string(15, ' '));
  }
}

TEST_F(FileWindow, UnreadableInputIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string path = dir.Make("secret.bin", "x");
  // Mode 0 takes the read permission from the owner too. Root is not bound by it, hence the skip.
  chmod(path.c_str(), 0);
  Type(path);
  p.Press({KEY_ENTER, KEY_ENTER, KEY_ESC});
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(seen[path.size() + 1].Text(27, 14, 26), "extcode: 05h [03h/03h/02h]");
  EXPECT_EQ(t.st.TESTDUMMY, 0);
}

TEST_F(FileWindow, AfterTheErrorBoxTypingGoesOnWhereItWas) {
  const std::string path = dir.Make("late.bin", "abc");
  // Type the name without its last letter, fail, then finish it.
  Type(path.substr(0, path.size() - 1));
  // The first Enter fails on "late.bi", the second closes the error box. The field keeps its text,
  // so the one missing letter completes the name.
  p.Press({KEY_ENTER, KEY_ENTER});
  Type(path.substr(path.size() - 1));
  p.Press(KEY_ENTER);
  ASSERT_TRUE(Run(false));
  EXPECT_STREQ(t.st.Inputfile, path.c_str());
  EXPECT_EQ(Text(0, 15, 6, 7), "3 byte ");
}

// A typo at F4 (or F4 on the input's name before F3) costs nothing: the
// file is only tested, the run replaces it.
TEST_F(FileWindow, AnExistingOutputIsLeftIntactAndShowsItsSize) {
  const std::string path = dir.Make("SPRITE.ASM", "an old listing");
  ASSERT_TRUE(ChooseOutput(path));
  // Read back only after the choice, so a test open that truncated the file would give an empty
  // string here.
  std::ifstream old(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an old listing");
  EXPECT_STREQ(t.st.Outputfile, path.c_str());
  EXPECT_EQ(Text(0, 15, 9, 15), "SPRITE  .ASM   ");
  EXPECT_EQ(Text(0, 15, 10, 19), Padded("14 byte", 19));
  EXPECT_STREQ(t.st.OutputfileLength, "14 byte");
  EXPECT_EQ(t.st.TESTDUMMY, 0) << "only an input enables F2";

  // A name that does not exist yet is created by the test open and stays on disk after the window
  // has closed.
  const std::string fresh = (dir / "new.asm");
  ASSERT_TRUE(ChooseOutput(fresh));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_EQ(Text(0, 15, 9, 15), "new     .asm   ");
}

TEST_F(FileWindow, OutputThatCannotBeCreatedIsRefusedAndNothingIsCut) {
  const std::string input = dir.Make("in.bin", "precious");
  // Both links reach the input under another name, so comparing the typed names would not find
  // them; only the identity of the file does.
  fs::create_symlink(input, dir / "link.bin");
  fs::create_hard_link(input, dir / "hard.bin");
  fs::create_directory(dir / "adir");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The input has to be chosen first: the three 20h cases depend on the program knowing which file
  // it is going to read.
  ASSERT_TRUE(ChooseInput(input));
  struct Case {
    std::string name;
    const char* error_line;
  };
  const Case cases[] = {
      {"", "extcode: 02h [08h/03h/02h]"},
      {input, "extcode: 20h [0ah/02h/02h]"},  // the input file itself
      {(dir / "link.bin"), "extcode: 20h [0ah/02h/02h]"},
      {(dir / "hard.bin"), "extcode: 20h [0ah/02h/02h]"},
      {(dir / "adir"), "extcode: 05h [03h/03h/02h]"},
      {(dir / "fifo"), "extcode: 0fh [08h/03h/02h]"},
      {(dir / "nodir/out.asm"), "extcode: 02h [08h/03h/02h]"},
  };
  for (const Case& c : cases) {
    seen.clear();
    Type(c.name);
    p.Press({KEY_ENTER, KEY_ENTER, KEY_ESC});
    ASSERT_TRUE(Run(true)) << c.name;
    const Seen& box = seen[c.name.size() + 1];
    EXPECT_EQ(box.page, 2) << c.name;
    EXPECT_EQ(box.Text(27, 13, 25), "ERROR: can't create file.") << c.name;
    EXPECT_EQ(box.Text(27, 14, 26), c.error_line) << c.name;
    EXPECT_EQ(seen.back().page, 1) << c.name;
    EXPECT_STREQ(t.st.Outputfile, "") << c.name;
    // The size column stays blank because the file box is filled only after a name is accepted.
    EXPECT_EQ(Text(0, 15, 10, 19), std::string(19, ' ')) << c.name;
  }
  // Checked once after all cases, so one truncation through any of the input's three names is
  // caught.
  std::ifstream in(input, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

TEST_F(FileWindow, OutputInReadOnlyDirectoryIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directory(dir / "ro");
  chmod((dir / "ro").c_str(), 0555);
  const std::string name = (dir / "ro/out.asm");
  Type(name);
  p.Press({KEY_ENTER, KEY_ENTER, KEY_ESC});
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(seen[name.size() + 1].Text(27, 14, 26), "extcode: 05h [03h/03h/02h]");
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(FileWindow, SizeOfAFileBeyondFourGigabytes) {
  const std::string path = (dir / "huge.raw");
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing the data. 5 * 2^30 + 1 is 5368709121; a size held in
  // 32 bits would wrap to 1073741825 and be shown as that.
  ASSERT_EQ(ftruncate(fd, 5368709121LL), 0);  // sparse: 5 GiB + 1
  close(fd);
  ASSERT_TRUE(ChooseInput(path));
  EXPECT_EQ(Text(0, 15, 6, 19), Padded("5368709121 byte", 19));
}

TEST_F(FileWindow, FieldTakesFiftyEightCharacters) {
  const std::string name(60, 'n');
  Type(name);  // the 59th and 60th are dropped
  p.Press(KEY_BACKSPACE);
  // Neither Enter nor Esc is among the keys, so the window is still open and the state after the
  // Backspace can be read from t.st and page 1.
  ASSERT_FALSE(Run(false));
  const Seen& full = seen[58];  // after 58 characters
  EXPECT_EQ(Field(full), std::string(58, 'n'));
  EXPECT_EQ(full.Attr(68, 11), 0x7B);
  // 11 + 58: with a full field the cursor stands on the frame's column, one past the last
  // character.
  EXPECT_EQ(full.cursor_left, 69);
  EXPECT_EQ(full.Text(69, 11, 1), "\xB3") << "the frame is not written over";
  const Seen& dropped = seen[60];  // after the 59th and 60th
  EXPECT_EQ(Field(dropped), std::string(58, 'n'));
  EXPECT_EQ(dropped.cursor_left, 69);
  // The dropped letters do not count: one Backspace takes the index from 58 to 57 and the column
  // to 11 + 57.
  EXPECT_EQ(t.st.InPutFileLeft, 68);  // after the Backspace
  EXPECT_EQ(t.st.InPutFileArrayPos, 57);
  EXPECT_EQ(std::strlen(t.st.GetInPutFileMEM), 57u);
  EXPECT_EQ(scr.video().Char(1, 68, 11), ' ');
  EXPECT_EQ(scr.video().cursor[1].left, 68);
}

TEST_F(FileWindow, FiftyEightCharacterNameIsAcceptedWhole) {
  std::string name = (dir / "");
  // Pads the path to exactly 58: a directory part of 20 characters gets 34 letters and the four of
  // ".bin". The box check below needs at least eight letters, so the directory part may have 46 at
  // most.
  name += std::string(58 - name.size() - 4, 'q') + ".bin";
  ASSERT_EQ(name.size(), 58u);
  dir.Make(fs::path(name).filename().string(), "12");
  ASSERT_TRUE(ChooseInput(name));
  EXPECT_STREQ(t.st.Inputfile, name.c_str());
  EXPECT_EQ(Text(0, 15, 5, 15), "qqqqqqqq.bin   ");
  // Letters beyond the field are kept: that name is not there.
  Type(name + "xyz");
  p.Press({KEY_ENTER, KEY_ENTER, KEY_ESC});  // the error box, then leave
  ASSERT_TRUE(Run(false));
  EXPECT_STREQ(t.st.Inputfile, name.c_str()) << "the refused name changed nothing";
  // Counts over the whole test, so the three letters typed beyond the full field ring no bell
  // either.
  EXPECT_EQ(p.beeps, 0);
}

TEST_F(FileWindow, BackspaceRules) {
  struct Case {
    const char* typed;
    int backspaces;
    const char* left;
  };
  const Case cases[] = {
      {"", 1, ""}, {"", 3, ""}, {"abc", 1, "ab"}, {"abc", 3, ""}, {"abc", 5, ""},
  };
  for (const Case& c : cases) {
    seen.clear();
    Type(c.typed);
    for (int i = 0; i < c.backspaces; ++i) p.Press(KEY_BACKSPACE);
    p.Press(KEY_ESC);
    ASSERT_TRUE(Run(false));
    // The last frame is the one before Esc, that is, after the last Backspace.
    const Seen& s = seen.back();
    EXPECT_EQ(Field(s), Padded(c.left, 58)) << c.typed << " " << c.backspaces;
    EXPECT_EQ(s.cursor_left, 11 + static_cast<int>(std::strlen(c.left)));
    EXPECT_STREQ(t.st.GetInPutFileMEM, c.left);
    EXPECT_EQ(t.st.InPutFileArrayPos, static_cast<int>(std::strlen(c.left)));
    // An untouched field has 0x70 here. Even a Backspace in an empty field recolours the first
    // column, while index and cursor stay where they are.
    EXPECT_EQ(s.Attr(11, 11), 0x7B) << "Backspace writes its blank in the typing colour";
  }
}

TEST_F(FileWindow, KeysWithoutACharacterDoNothing) {
  // F2, F3, F4, F10, Alt+M, Alt+O, Tab, Ctrl+A, keypad Enter, keypad cursor
  // keys with Num Lock off, Delete (character 0).
  const uint16_t keys[] = {KEY_F2, KEY_F3, KEY_F4, KEY_F10, KEY_ALT_M, KEY_ALT_O,
                           0x0F09, 0x1E01, 0xE00D, 0x4800, 0x5000,  0x5300};
  Type("ab");
  for (uint16_t k : keys) p.Press(k);
  p.Press(KEY_ESC);
  ASSERT_TRUE(Run(false));
  // seen[2] is the frame after "ab" and before the first of these keys; each later frame has to
  // equal it, cell for cell.
  for (size_t i = 2; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].cells, seen[2].cells) << "key " << i;
    EXPECT_EQ(seen[i].page, 1);
    EXPECT_EQ(seen[i].cursor_left, 13);
  }
  EXPECT_STREQ(t.st.GetInPutFileMEM, "ab");
}

// The grey keys carry character code E0h, "α" typed has no scan code; a
// character without a code page 437 byte rings the bell and types nothing.
TEST_F(FileWindow, GreyKeysAndForeignCharactersTypeNothingKeypadSignsAndAlphaDo) {
  // The scan code decides for character E0h: 0x47E0 is a grey key and types nothing, 0x00E0 is a
  // typed character and goes into the field.
  p.Press({KEY_UP, KEY_DOWN, 0x47E0, 0x4FE0, 0x53E0, 0x49E0, 0x51E0, 0x52E0, KEY_PAD_PLUS, KEY_PAD_MINUS,
           KEY_NOT_IN_CODE_PAGE, 0x00E0, KEY_SPACE, KEY_ESC});
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(Field(seen.back()).substr(0, 5), "+-\xE0  ");
  // The field alone cannot tell a typed space from an empty column; the buffer shows that the
  // space was taken as a fourth character.
  EXPECT_STREQ(t.st.GetInPutFileMEM, "+-\xE0 ");
  EXPECT_EQ(p.beeps, 1);
}

TEST_F(FileWindow, EscChangesNothingAndTheNextOpeningStartsEmpty) {
  ASSERT_TRUE(ChooseInput(dir.Make("first.bin", "1")));
  const std::string chosen = t.st.Inputfile;
  // Copied after the first input was accepted, so the comparison covers the filled file box as
  // well.
  std::vector<uint8_t> main_before(Main(), Main() + kPageBytes);
  Type("garbage");
  p.Press(KEY_ESC);
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(t.st.Inputfile, chosen);
  EXPECT_EQ(t.st.TESTDUMMY, 1);
  EXPECT_STREQ(t.st.Outputfile, "");
  EXPECT_EQ(std::vector<uint8_t>(Main(), Main() + kPageBytes), main_before);

  // Without this seen[0] would still be the first window's frame.
  seen.clear();
  const std::string second = dir.Make("second.bin", "22");
  ASSERT_TRUE(ChooseInput(second));
  EXPECT_EQ(Field(seen[0]), std::string(58, ' '));
  EXPECT_EQ(seen[0].cursor_left, 11);
  EXPECT_STREQ(t.st.Inputfile, second.c_str());
}

TEST_F(FileWindow, NamesAsUsersTypeThem) {
  // Spaces and quotes are plain characters of a name.
  const std::string odd = dir.Make("my file 'q' \"x\".bin", "12345");
  ASSERT_TRUE(ChooseInput(odd));
  EXPECT_STREQ(t.st.Inputfile, odd.c_str());
  // The cut counts the spaces: "my file " with its trailing blank is exactly eight characters.
  EXPECT_EQ(Text(0, 15, 5, 15), "my file .bin   ");

  // Typed in code page 437 (84h is "ä"), opened under its UTF-8 name.
  dir.Make("\xC3\xA4rger.bin", "1234");
  // The hex escape ends at the "r", which is no hex digit. Another letter after it, such as "a",
  // would be read into the escape.
  const std::string typed = (dir / "") + "\x84rger.bin";
  ASSERT_TRUE(ChooseInput(typed));
  EXPECT_STREQ(t.st.Inputfile, typed.c_str()) << "kept as typed";
  // One byte is one column here: five characters and three blanks make the eight of the name part.
  EXPECT_EQ(Text(0, 15, 5, 15), "\x84rger   .bin   ");
  EXPECT_EQ(Text(0, 15, 6, 6), "4 byte");

  // "~/" is the home directory.
  const char* old_home = std::getenv("HOME");
  // Copied because the pointer from getenv may become invalid once setenv changes the variable.
  const std::string saved = old_home ? old_home : "";
  setenv("HOME", dir.path().c_str(), 1);
  dir.Make("home.bin", "123");
  // The result is kept and asserted only after HOME is restored; an ASSERT before that would
  // return and leave the changed variable to later tests.
  const bool ok = ChooseInput("~/home.bin");
  if (old_home) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
  ASSERT_TRUE(ok);
  EXPECT_STREQ(t.st.Inputfile, "~/home.bin");
  EXPECT_EQ(Text(0, 15, 6, 6), "3 byte");

  // Relative names are taken from the directory the program started in.
  const fs::path start = fs::current_path();
  fs::current_path(dir.path());
  dir.Make("rel.bin", "12");
  // As with HOME, the working directory is put back before the assertion. The file already exists,
  // so its two bytes are the size shown.
  const bool rel = ChooseOutput("rel.bin");
  fs::current_path(start);
  ASSERT_TRUE(rel);
  EXPECT_STREQ(t.st.OutputfileLength, "2 byte");
}

// The line editor's invariants hold after every key: the edit column is 11
// plus the index, and the buffer holds exactly the characters shown.
TEST_F(FileWindow, EditorInvariantsHoldAfterEveryKey) {
  // Replaces the recorder from SetUp, so seen stays empty here. A failing ASSERT leaves only this
  // lambda; the run goes on with the next key.
  p.before_key = [this](uint16_t) {
    const ProgramState& s = t.st;
    ASSERT_EQ(s.InPutFileLeft, 11 + s.InPutFileArrayPos);
    ASSERT_GE(s.InPutFileArrayPos, 0);
    ASSERT_LE(s.InPutFileArrayPos, 58);
    // Everything from the index on has to be zero, so a Backspace must erase its character and not
    // just step back.
    for (int i = s.InPutFileArrayPos; i < 100; ++i) ASSERT_EQ(s.GetInPutFileMEM[i], 0) << i;
    if (scr.GetActivePage() == 1)
      for (int i = 0; i < 58; ++i) {
        const char want = i < s.InPutFileArrayPos ? s.GetInPutFileMEM[i] : ' ';
        ASSERT_EQ(static_cast<char>(scr.video().Char(1, 11 + i, 11)), want) << i;
      }
  };
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 2000 keys on
  // each run.
  unsigned seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Three keys in ten are Backspace, one is F2 and six are letters. The text grows by about 0.3
    // characters a key, so the full field is reached after some 200 keys and met often after that.
    const unsigned r = (seed >> 16) % 10;
    if (r < 3)
      p.Press(KEY_BACKSPACE);
    else if (r == 3)
      p.Press(KEY_F2);
    else
      p.Press(Typed(static_cast<unsigned char>('a' + (seed >> 8) % 26)));
  }
  // No key in the sequence closes the window, so anything but running out of keys is an error.
  EXPECT_FALSE(Run(false));
}

}  // namespace
}  // namespace terevox
