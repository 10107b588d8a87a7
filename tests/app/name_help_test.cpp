// Completing a typed name against its directory, and the names remembered
// between runs: tables of directory contents and typed prefixes, then the
// same through the file window's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/name_help.h"
#include "support/app.h"
#include "support/scratch.h"

namespace terevox {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Kind = Completion::Kind;

// Matching is by prefix on the last path component. The matches come back sorted with directories
// ahead of files, and the completed text is the longest prefix they share: "sp" fits spr,
// sprites.inc and sprites.raw, so it grows only to "spr".
TEST(Complete, AsAShellDoes) {
  // The entries are deliberately out of order, sprites.raw before sprites.inc, so the expected
  // lists also check the sorting.
  const std::vector<DirEntry> dir = {{"sprites.raw", false}, {"sprites.inc", false}, {"spr", true},
                                     {"tiles.bmp", false},   {".hidden", false},     {"s p", false}};
  const struct {
    const char* typed;
    Kind kind;
    // Equals the typed text when nothing can be added, both for no match ("x") and for several
    // that already share no more ("sprites.").
    const char* completed;
    // Each match keeps the directory part as typed, and a directory carries a trailing "/".
    std::vector<std::string> matches;
  } cases[] = {
      {"t", Kind::kOne, "tiles.bmp", {"tiles.bmp"}},
      {"sprites.", Kind::kSeveral, "sprites.", {"sprites.inc", "sprites.raw"}},
      {"spri", Kind::kSeveral, "sprites.", {"sprites.inc", "sprites.raw"}},
      {"sp", Kind::kSeveral, "spr", {"spr/", "sprites.inc", "sprites.raw"}},  // directories first
      {"x", Kind::kNone, "x", {}},
      {"", Kind::kSeveral, "", {"spr/", "s p", "sprites.inc", "sprites.raw", "tiles.bmp"}},  // no hidden ones
      {".h", Kind::kOne, ".hidden", {".hidden"}},
      {"s ", Kind::kOne, "s p", {"s p"}},
      {"some/dir/ti", Kind::kOne, "some/dir/tiles.bmp", {"some/dir/tiles.bmp"}},
  };
  for (const auto& c : cases) {
    const Completion got = Complete(c.typed, dir);
    EXPECT_EQ(got.kind, c.kind) << c.typed;
    EXPECT_EQ(got.completed, c.completed) << c.typed;
    EXPECT_EQ(got.matches, c.matches) << c.typed;
  }
  // With several matches the shared "spr" above stays without a slash, since sprites.inc could
  // still be meant.
  EXPECT_EQ(Complete("spr", {{"spr", true}}).completed, "spr/") << "a lone directory gets its slash";
}

TEST(Complete, ReadsTheDirectoryTheNamePointsInto) {
  ScratchDir dir;
  dir.Make("a.bin", "");
  dir.Make("\xC3\xA4.bin", "");  // typed in code page 437 as 84h
  fs::create_directory(dir / "sub");
  // The "x" after the last slash only stands for a half-typed name. It does not filter: the
  // entries come back although none begins with x.
  std::vector<DirEntry> got = ReadTypedDirectory((dir / "") + "x");
  // Directory order is unspecified, so sort before comparing. std::string compares bytes as
  // unsigned, which puts "\x84.bin" after "sub".
  std::sort(got.begin(), got.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  const std::vector<DirEntry> want = {{"a.bin", false}, {"sub", true}, {"\x84.bin", false}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(ReadTypedDirectory((dir / "none/") + "x").empty());
}

// Adding 120 names leaves name20 to name119. Taking name50 again moves it to the end without
// changing the count, and the last Add then pushes out name20. That leaves name21 in front, name50
// at index 98 and the newest at 99.
TEST(NameHistory, KeptBetweenRunsAtMostAHundred) {
  ScratchDir dir;
  const std::string path = (dir / "state/terevox/history");
  NameHistory h;
  h.Load(path);  // nothing there yet: empty, no error
  EXPECT_TRUE(h.names().empty());
  for (int i = 0; i < 120; ++i) h.Add("name" + std::to_string(i));
  h.Add("name50");  // taken again: the newest, once
  h.Add("\x84rger");
  NameHistory again;
  // No save call comes before this and h is still alive, so Add itself must have written the file.
  again.Load(path);
  ASSERT_EQ(again.names().size(), NameHistory::kMax);
  EXPECT_EQ(again.names().front(), "name21");
  EXPECT_EQ(again.names()[98], "name50");
  EXPECT_EQ(again.names().back(), "\x84rger");
  std::ifstream file(path);
  std::string text((std::istreambuf_iterator<char>(file)), {});
  // The byte 84h is stored as C3 A4 and turned back into 84h by Load, as the check on back()
  // shows.
  EXPECT_NE(text.find("\xC3\xA4rger\n"), std::string::npos) << "UTF-8 on disk";

  // Unreadable or garbage: ignored.
  chmod(path.c_str(), 0);
  NameHistory unreadable;
  // Root can read a file whatever its mode, so the check would fail there.
  if (geteuid() != 0) {
    unreadable.Load(path);
    EXPECT_TRUE(unreadable.names().empty());
  }
  // Four lines: a good name, bytes that are not valid UTF-8, a name with a control character, and
  // an empty one. Only the first survives, so a bad line does not spoil the others.
  const std::string junk = dir.Make("junk", std::string("ok\n\xFF\xFE\n\x01x\n\n", 10));
  NameHistory garbage;
  garbage.Load(junk);
  EXPECT_EQ(garbage.names(), std::vector<std::string>{"ok"});
}

// The file window's keys: Tab, a second Tab and the list, Up and Down.
class NameKeys : public AppTest {
 protected:
  ScratchDir dir;
  void SetUp() override { Start(); }
  // Running out of scripted keys throws out of the window's key loop. Catching it here lets a test
  // read the field in the middle of editing, without a closing key.
  std::string RunWindow() {
    try {
      t.OpenInputfileWin();
    } catch (const KeysExhausted&) {
    }
    return t.InputName.text();
  }
};

TEST_F(NameKeys, TabCompletesBellsAndLists) {
  dir.Make("sprites.raw", "1");
  dir.Make("sprites.inc", "2");
  fs::create_directory(dir / "sprout");
  const std::string base = dir / "";
  const uint16_t kTab = pc::KeyWord(pc::kTab);
  const struct {
    std::string typed;
    std::vector<uint16_t> keys;
    std::string field;
    // Bells over the whole case. The second Tab in a row opens the list silently, so those cases
    // count one.
    int beeps;
  } cases[] = {
      {"spri", {kTab}, "sprites.", 1},                   // the common part, and a bell: several
      {"sprites.r", {kTab}, "sprites.raw", 0},           // the one match
      {"spro", {kTab}, "sprout/", 0},                    // a directory ends in "/"
      {"x", {kTab}, "x", 1},                             // none
      {"spr", {kTab, kTab}, "spr", 1},                   // nothing to add: a bell; then the list
      {"spr", {kTab, kTab, KEY_ESC}, "spr", 1},          // Esc leaves the list
      {"spr", {kTab, kTab, KEY_ENTER}, "sprout/", 1},    // the first: the directory
      {"spr", {kTab, kTab, KEY_DOWN, KEY_DOWN, KEY_ENTER}, "sprites.raw", 1},
      {"spr", {kTab, kTab, pc::KeyWord(pc::kPgDn), KEY_UP, KEY_ENTER}, "sprites.inc", 1},
      {"spr", {kTab, KEY_SPACE, KEY_BACKSPACE, kTab}, "spr", 2},  // a key between: no list yet
  };
  for (const auto& c : cases) {
    // A fresh program for each case, so that bells and the state of the last Tab do not carry
    // over.
    App app;
    app.Start();
    app.Type(base + c.typed);
    for (uint16_t k : c.keys) app.p.Press(k);
    try {
      app.t.OpenInputfileWin();
    } catch (const KeysExhausted&) {
    }
    // Several cases type "spr", so the number of keys tells them apart in a failure message.
    EXPECT_EQ(app.t.InputName.text(), base + c.field) << c.typed << " " << c.keys.size();
    EXPECT_EQ(app.p.beeps, c.beeps) << c.typed << " " << c.keys.size();
  }
}

TEST_F(NameKeys, TheListShowsTheMatchesAndAClickTakesOne) {
  dir.Make("sprites.raw", "1");
  fs::create_directory(dir / "sprout");
  const uint16_t kTab = pc::KeyWord(pc::kTab);
  Type(dir / "spr");
  p.Press({kTab, kTab});
  std::vector<std::string> rows;
  // The hook runs before the click is handled, while the list is still on the screen.
  p.before_event = [&](const Event& e) {
    if (e.IsMouse()) rows = {ShownText(12, 14, 12), ShownText(12, 15, 12)};
  };
  // Row 15 is the list's second line, sprites.raw. The press alone takes it, and the Esc that
  // follows leaves the name in the field.
  p.Press(Event::Mouse(Event::Button::kLeft, Event::Action::kPress, 20, 15));
  p.Press(KEY_ESC);
  RunWindow();
  EXPECT_EQ(rows, (std::vector<std::string>{"sprout/     ", "sprites.raw "}));
  EXPECT_EQ(t.InputName.text(), dir / "sprites.raw");
}

TEST_F(NameKeys, TheFieldScrollsAndHoldsEveryCharacterUpToThePathLimit) {
  std::string name;
  // The letters repeat every 26, so a view scrolled by 16 cannot be mistaken for the unscrolled
  // one.
  for (int i = 0; i < 74; ++i) name += static_cast<char>('a' + i % 26);
  Type(name);
  p.Press({pc::KeyWord(pc::kHome), pc::KeyWord(pc::kRight)});
  std::vector<std::string> shown;
  std::vector<int> cursor;
  p.before_key = [&](uint16_t) {
    shown.push_back(ShownText(11, 11, 58));
    cursor.push_back(p.shown_cursor.left);
  };
  EXPECT_EQ(RunWindow(), name);
  // 74 characters plus Home and Right make 76 keys. The field has 58 cells from column 11, so
  // after 58 characters the cursor is at 11 + 58 = 69, and after 74 the view starts at 74 - 58 =
  // 16.
  ASSERT_EQ(shown.size(), 76u);  // before each key: shown[k] after k keys
  EXPECT_EQ(shown[58], name.substr(0, 58));
  EXPECT_EQ(cursor[58], 69) << "full: on the frame";
  EXPECT_EQ(shown[74], name.substr(16, 58)) << "scrolled to keep the cursor in the field";
  EXPECT_EQ(cursor[74], 69);
  EXPECT_EQ(shown[75], name.substr(0, 58)) << "Home";
  EXPECT_EQ(cursor[75], 11);
  // No key follows Right, so the hook never records its effect; it is read from the final cursor.
  EXPECT_EQ(p.shown_cursor.left, 12) << "Right";
  EXPECT_EQ(p.beeps, 0);

  App full;
  full.Start();
  full.Type(std::string(NameField::kMaxLength + 2, 'x'));
  try {
    full.t.OpenInputfileWin();
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(full.t.InputName.text().size(), NameField::kMaxLength);
  EXPECT_EQ(full.p.beeps, 2) << "a bell for each character refused";
}

TEST_F(NameKeys, UpAndDownRecallTheNamesTaken) {
  const std::string a = dir.Make("a.bin", "1"), b = dir.Make("b.bin", "2");
  // Load comes first because it also sets the file that later names are written to.
  t.Names.Load(dir / "history");
  for (const std::string& name : {a, b}) {
    Type(name);
    p.Press(KEY_ENTER);
    RunWindow();
  }
  const struct {
    std::vector<uint16_t> keys;
    std::string field;
  } cases[] = {
      {{KEY_UP}, b},
      {{KEY_UP, KEY_UP}, a},
      {{KEY_UP, KEY_UP, KEY_UP}, a},  // no older one
      {{KEY_UP, KEY_UP, KEY_DOWN}, b},
      {{KEY_UP, KEY_DOWN}, "typed"},  // back to what was typed
      {{KEY_DOWN}, "typed"},
  };
  // The window opens with no text left from the pass before, otherwise Down alone could not give
  // "typed".
  for (const auto& c : cases) {
    Type("typed");
    for (uint16_t k : c.keys) p.Press(k);
    EXPECT_EQ(RunWindow(), c.field) << c.keys.size();
  }
  // Only names taken with Enter are stored: "typed" and the recalled names left no trace in the
  // file.
  NameHistory next_run;
  next_run.Load(dir / "history");
  EXPECT_EQ(next_run.names(), (std::vector<std::string>{a, b}));
}

}  // namespace
}  // namespace terevox
