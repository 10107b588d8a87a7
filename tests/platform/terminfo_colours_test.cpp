// The command line reads a terminal's colours without curses: it must find
// what curses finds, or its preview would choose other colours than F5's.
#include <gtest/gtest.h>

#include <string>

#include "base/colour_depth.h"

// ncurses last: its headers define short names.
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace terevox {
namespace {

bool CursesString(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

bool CursesFlag(const char* name) {
  char* n = const_cast<char*>(name);
  if (tigetflag(n) > 0 || tigetnum(n) > 0) return true;
  char* s = tigetstr(n);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

TEST(TerminfoColours, TheReaderFindsWhatCursesFinds) {
  int checked = 0;
  for (const char* name : {"xterm", "xterm-256color", "xterm-direct", "xterm-16color", "tmux-256color", "screen",
                           "screen-256color", "linux", "vt100", "vt220", "dumb", "rxvt-unicode-256color", "kitty",
                           "alacritty", "st-256color", "iterm2", "putty-256color", "konsole-direct", "mintty"}) {
    int error = 0;
    if (setupterm(const_cast<char*>(name), -1, &error) != OK) continue;
    TerminalColours curses;
    curses.colours = tigetnum(const_cast<char*>("colors"));
    curses.pairs = tigetnum(const_cast<char*>("pairs"));
    // has_colors() itself needs a screen: its rule, on what curses read.
    curses.has_colours = curses.colours >= 0 && curses.pairs >= 0 &&
                         ((CursesString("setf") && CursesString("setb")) ||
                          (CursesString("setaf") && CursesString("setab")) || CursesString("scp"));
    curses.direct = CursesFlag("RGB") || CursesFlag("Tc");
    del_curterm(cur_term);
    TerminalColours own;
    ASSERT_TRUE(ReadTerminalColours(name, own)) << name;
    EXPECT_EQ(own.colours, curses.colours) << name;
    EXPECT_EQ(own.pairs, curses.pairs) << name;
    EXPECT_EQ(own.has_colours, curses.has_colours) << name;
    EXPECT_EQ(own.direct, curses.direct) << name;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no terminfo entries";
}

}  // namespace
}  // namespace terevox
