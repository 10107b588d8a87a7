// One screen program on the headless platform, for the tests of the app
// layer: the platform with its scripted keys, the screen and the program;
// keys typed as the keyboard sends them; what a page of video memory holds
// and what was last shown; one listing made by both front ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/terevox.h"
#include "platform/headless.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox::testing_support {

struct App {
  HeadlessPlatform p;
  Screen scr{p};
  Terevox t{scr};
  bool exhausted = false;  // the last Run ended because the keys ran out

  // Start-up and the main key loop until the program exits (its status) or
  // the keys run out (-1).
  int Run() {
    exhausted = false;
    try {
      t.main();
    } catch (const ProgramExit& e) {
      return e.status;
    } catch (const KeysExhausted&) {
      exhausted = true;
    }
    return -1;
  }
  // What start-up leaves, without the key loop.
  void Start() {
    t.st.SetDefaultOptions();
    t.StartScreen();
  }

  // The key word of a typed character (the scan code does not matter to the
  // fields).
  static uint16_t Typed(unsigned char c) { return static_cast<uint16_t>(0x1E00 | c); }
  void Type(const std::string& text) {
    for (unsigned char c : text) p.Press(Typed(c));
  }
  // F3 or F4, the name, Enter.
  void Choose(uint16_t window_key, const std::string& name) {
    p.Press(window_key);
    Type(name);
    p.Press(KEY_ENTER);
  }

  std::string Text(int page, int col, int row, int length) const {
    std::string s;
    for (int n = 0; n < length; ++n) s += static_cast<char>(scr.video().Char(page, col + n, row));
    return s;
  }
  uint8_t Attr(int page, int col, int row) const { return scr.video().Attr(page, col, row); }
  // The frame last presented.
  std::string ShownText(int col, int row, int length) const {
    std::string s;
    for (int n = 0; n < length; ++n) s += static_cast<char>(p.shown[(row * 80 + col + n) * 2]);
    return s;
  }
  uint8_t ShownAttr(int col, int row) const { return p.shown[(row * 80 + col) * 2 + 1]; }

  // A name variable of the program state set to `path`.
  template <size_t N>
  static void Set(char (&field)[N], const std::string& path) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, path.data(), std::min(path.size(), sizeof field - 1));
  }
  static std::string Padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }
};

// A gtest fixture around one program.
class AppTest : public ::testing::Test, public App {};

// One input listed by both front ends with the same options, for the tests
// that the screen lists what the command line lists. Both start from block
// mode over 4 x 2 blocks of 8 x 4 pixels, 32 to a line.
struct BothWays {
  std::vector<uint16_t> keys;     // typed in the extra-options window (Alt+X), before Enter and F2
  std::vector<std::string> args;  // the command line's, after the block-mode ones
  std::vector<uint16_t> then{};   // typed after F2
};
struct BothListings {
  std::unique_ptr<App> app;  // the program as its last key left it
  int status = -1;           // what its Run gave (-1: the keys ran out)
  std::string screen;        // F2's listing
  Outcome line;              // the command line's run
  std::string line_listing;
};

inline BothListings ListBothWays(const ScratchDir& dir, const std::string& in, const BothWays& how) {
  setenv("SOURCE_DATE_EPOCH", "1709640000", 1);  // the date RunTerevox gives the command line
  const std::string out = dir / "screen.asm", again = dir / "line.asm";
  BothListings both;
  both.app = std::make_unique<App>();
  App& app = *both.app;
  ListingOptions start;
  start.SetDefaultOptions();
  start.ConvertingMode = MODE_BLOCK;
  start.OptionsSettings =
      {.BlockSize_X = 8, .BlockSize_Y = 4, .BlockSpace = 0, .BlockNumber_X = 4, .BlockNumber_Y = 2, .MaxSize = 32};
  app.t.StartOptions = start;
  app.Choose(KEY_F3, in);
  app.Choose(KEY_F4, out);
  app.p.Press(KEY_ALT_X);
  for (uint16_t k : how.keys) app.p.Press(k);
  app.p.Press({KEY_ENTER, KEY_F2});
  for (uint16_t k : how.then) app.p.Press(k);
  both.status = app.Run();
  unsetenv("SOURCE_DATE_EPOCH");
  both.screen = ReadFile(out);

  std::vector<std::string> args = {"--mode=block",      "--blocksize-x=8",   "--blocksize-y=4", "--blockspace=0",
                                   "--blocknumber-x=4", "--blocknumber-y=2", "--maxsize=32"};
  args.insert(args.end(), how.args.begin(), how.args.end());
  args.insert(args.end(), {in, again});
  both.line = RunTerevox(args, dir.path());
  both.line_listing = ReadFile(again);
  return both;
}

}  // namespace terevox::testing_support
