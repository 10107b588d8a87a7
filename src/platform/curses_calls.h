// ncursesw, loaded when the full-screen program first takes the terminal:
// a batch run does not load it (nor the terminfo library it brings). The
// table holds the calls and variables the platform uses, named as in the
// header. Include it last: the curses headers define short names (lines,
// columns, ...).
#pragma once

#include <string>

#include "base/shared_library.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace terevox {

// Terminal set-up and restore, drawing, colours; the terminfo calls come
// through the same library, which brings libtinfo along.
#define TEREVOX_CURSES_CALLS(X)                                                                                   \
  X(use_tioctl) X(newterm) X(set_term) X(delscreen) X(endwin) X(raw) X(noecho) X(nonl) X(typeahead) X(intrflush)  \
  X(keypad) X(scrollok) X(leaveok) X(clearok) X(curs_set) X(werase) X(wmove) X(wnoutrefresh) X(doupdate)          \
  X(resize_term) X(getcury) X(getcurx) X(setcchar) X(mvwadd_wch) X(mvwaddnstr) X(has_colors) X(start_color)       \
  X(init_pair) X(init_extended_pair) X(pair_content) X(setupterm) X(del_curterm) X(tigetstr) X(tigetflag)         \
  X(tigetnum) X(tiparm) X(stdscr) X(curscr) X(LINES) X(COLS) X(COLORS) X(COLOR_PAIRS) X(cur_term)
struct CursesCalls {
  TEREVOX_CURSES_CALLS(TEREVOX_LIBRARY_SLOT)
};

// The table, loaded on the first call; null when the library cannot be
// loaded, with `why` in the dynamic loader's words.
const CursesCalls* LoadCurses(std::string& why);

// The table once LoadCurses has succeeded (the terminal is taken only
// then, so every later call finds it loaded).
const CursesCalls& Curses();

}  // namespace terevox
