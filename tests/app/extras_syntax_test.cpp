// The syntax lines of the extra-options window (Alt+X): syntax, line ends,
// block labels and their address table, and the listing F2 then writes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/app.h"
#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// These tests drive the window through scripted keys: Alt+X opens it, the keys move and change
// lines, and App::Run works through them until they run out. Enter stores the choices in
// t.st.options and Esc drops them. A script without either leaves the window open on page 1, where
// its text can be read, and a later Esc closes it.
class SyntaxWindow : public AppTest {
 public:
  void SetUp() override { Start(); }
};

TEST_F(SyntaxWindow, LinesChooseTheSyntaxAndItsOptions) {
  // The syntax is the third line; line ends, block labels and the table
  // follow it.
  const struct {
    const char* name;
    // Pressed after Alt+X. The window opens on its first line, so two Downs reach the syntax,
    // while Up wraps to the last line: one Up is the address table, two the block labels, three
    // the line ends.
    std::vector<uint16_t> keys;
    Syntax syntax;
    int8_t crlf, tiles, dd;
  } cases[] = {
      {"two steps right: nasm", {KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, Syntax::kNasm, 0, 0, 0},
      {"left wraps to c", {KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_ENTER}, Syntax::kC, 0, 0, 0},
      {"all the way round", {KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE,
                             KEY_ENTER}, Syntax::kClassic, 0, 0, 0},
      {"CR LF", {KEY_UP, KEY_UP, KEY_UP, KEY_SPACE, KEY_ENTER}, Syntax::kClassic, 1, 0, 0},
      {"labels and a 32-bit table", {KEY_UP, KEY_SPACE, KEY_UP, KEY_SPACE, KEY_ENTER}, Syntax::kClassic, 0, 1, 1},
      {"Esc leaves them", {KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ESC}, Syntax::kClassic, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case counts its steps from classic with the flags off, and the Esc case expects
    // exactly these values back.
    t.st.options.ListingSyntax = Syntax::kClassic;
    t.st.options.CrLf = t.st.options.TileLabels = t.st.options.TileTableDD = 0;
    p.Press(KEY_ALT_X);
    for (uint16_t k : c.keys) p.Press(k);
    App::Run();
    EXPECT_EQ(t.st.options.ListingSyntax, c.syntax);
    EXPECT_EQ(t.st.options.CrLf, c.crlf);
    EXPECT_EQ(t.st.options.TileLabels, c.tiles);
    EXPECT_EQ(t.st.options.TileTableDD, c.dd);
  }
  // Each syntax shows by its --syntax name.
  for (int i = 0; i < 6; ++i) {
    t.st.options.ListingSyntax = static_cast<Syntax>(i);
    p.Press(KEY_ALT_X);
    App::Run();
    const std::string name = SyntaxOf(static_cast<Syntax>(i)).name;
    EXPECT_EQ(Text(1, 14, 11, 23), "syntax ...............:");
    // The value is drawn with a blank on either side, hence the two extra columns.
    EXPECT_EQ(Text(1, 38, 11, static_cast<int>(name.size()) + 2), " " + name + " ");
    p.Press(KEY_ESC);
    App::Run();
  }
  p.Press(KEY_ALT_X);
  App::Run();
  EXPECT_EQ(Text(1, 14, 12, 23), "line ends ............:");
  EXPECT_EQ(Text(1, 38, 12, 19), " as the syntax has ");
  EXPECT_EQ(Text(1, 14, 13, 23), "block labels .........:");
  EXPECT_EQ(Text(1, 38, 13, 6), " none ");
  EXPECT_EQ(Text(1, 14, 14, 23), "address table ........:");
  EXPECT_EQ(Text(1, 38, 14, 12), " dw, 16-bit ");
  p.Press(KEY_ESC);
  App::Run();
}

TEST_F(SyntaxWindow, F2WritesTheChosenSyntax) {
  ScratchDir dir;
  setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
  const std::string in = dir / "logo.bin", out = dir / "logo.s";
  WriteFile(in, Counting(40));
  Set(t.st.Inputfile, in);
  Set(t.st.Outputfile, out);
  t.st.TESTDUMMY = 1;
  p.Press(KEY_ALT_X);
  // Left from classic wraps to c, and a second Left reaches ca65.
  for (uint16_t k : {KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_LEFT, KEY_ENTER}) p.Press(k);  // ca65
  App::Run();
  t.StartConverting();
  unsetenv("SOURCE_DATE_EPOCH");
  const std::string listing = ReadFile(out);
  EXPECT_EQ(listing, Listing(t.st.options, Counting(40), in, {3, 5, 2024}));
  // The comparison above takes its syntax from the same options as the run, so it would pass even
  // if the window had changed nothing. This line ties the result to ca65.
  EXPECT_NE(listing.find("   .byte $00,$01,$02,"), std::string::npos) << listing;
}

}  // namespace
}  // namespace terevox
