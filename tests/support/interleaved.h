// Sessions through the program's modal loops, run with and without other
// events between their keys: the frame shown at each key and how the
// session ends must not tell the two apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/app.h"

namespace terevox::testing_support {

struct Session {
  std::vector<std::vector<uint8_t>> shown;  // the frame shown at each key
  std::string console;
  int status;
};

// What comes between two keys: queued on the platform before each key.
using Between = std::function<void(HeadlessPlatform&)>;

// The keys, then F10, through the whole program.
inline Session RunSession(std::vector<uint16_t> keys, const Between& between) {
  keys.push_back(KEY_F10);
  App app;
  for (uint16_t k : keys) {
    if (between) between(app.p);
    app.p.Press(k);
  }
  Session s;
  app.p.before_key = [&](uint16_t) { s.shown.push_back(app.p.shown); };
  s.status = app.Run();
  s.console = app.p.console;
  return s;
}

struct NamedKeys {
  const char* what;
  std::vector<uint16_t> keys;
};

// Keys through every modal loop of pages 0 to 2.
inline std::vector<NamedKeys> MainScreenSessions() {
  const uint16_t kPgDn = pc::KeyWord(pc::kPgDn), kPgUp = pc::KeyWord(pc::kPgUp);
  return {
      {"help window", {KEY_F1, kPgDn, kPgUp, KEY_ESC}},
      {"extra options", {KEY_ALT_X, KEY_DOWN, KEY_SPACE, KEY_RIGHT, KEY_ENTER}},
      {"radio boxes", {KEY_ALT_M, KEY_DOWN, KEY_ENTER, KEY_ALT_T, KEY_UP, KEY_ENTER}},
      {"remarks", {KEY_ALT_R, KEY_DOWN, KEY_SPACE, KEY_ENTER}},
      {"block options", {KEY_ALT_O, KEY_DOWN, KEY_PAD_PLUS, KEY_ALT_PAD_PLUS, KEY_PAD_MINUS, KEY_ENTER}},
      {"label field", {KEY_ALT_L, App::Typed('a'), App::Typed('b'), KEY_BACKSPACE, KEY_ENTER}},
      {"file window and its error box",
       {KEY_F3, App::Typed('n'), App::Typed('o'), App::Typed('/'), KEY_ENTER, KEY_ENTER, KEY_ESC}},
  };
}

// Each session ends as it does with nothing between its keys and shows the
// same frame at every key.
inline void ExpectUnchangedBy(const std::vector<NamedKeys>& sessions, const Between& between) {
  for (const NamedKeys& s : sessions) {
    const Session plain = RunSession(s.keys, nullptr);
    const Session other = RunSession(s.keys, between);
    EXPECT_EQ(plain.status, 0) << s.what;
    EXPECT_EQ(other.status, plain.status) << s.what;
    EXPECT_EQ(other.console, plain.console) << s.what;
    ASSERT_EQ(other.shown.size(), plain.shown.size()) << s.what;
    for (size_t k = 0; k < plain.shown.size(); ++k)
      EXPECT_TRUE(other.shown[k] == plain.shown[k]) << s.what << ", key " << k;
  }
}

}  // namespace terevox::testing_support
