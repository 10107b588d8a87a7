// One screen program on the headless platform, for the tests of the app
// layer: the platform with its scripted keys, the screen and the program;
// keys typed as the keyboard sends them; what a page of video memory holds
// and what was last shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/terevox.h"
#include "platform/headless.h"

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

}  // namespace terevox::testing_support
