// The terminal's lifecycle: taking it at start-up, giving it back at the
// end, and the calls of the toolkit that tie the signals, the drawing and
// the input together.
#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/signals.h"
#include "platform/terminfo.h"
#include "screen/keywords.h"
#include "screen/video.h"

// ncurses last: its headers define short names (lines, columns, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace terevox {

namespace {

// The keyboard protocol's push and pop; its stack belongs to the alternate
// screen.
constexpr char kKittyPush[] = "\x1b[>1u";
constexpr char kKittyPop[] = "\x1b[<u";

bool TerminalSize(int& rows, int& cols) {
  struct winsize ws {};
  if (ioctl(kTerminalFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Curses writes wide characters in the locale's encoding: it has to be UTF-8.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

}  // namespace

struct TerminalPlatform::Impl {
  bool active = false;
  SCREEN* screen = nullptr;
  TerminalDescription description;
  TerminalSignals signals;
  TerminalRenderer render;
  TerminalInput input;
  Video last{};  // the page to draw again after a resize or a stop
  bool too_small = false;
  bool kitty_pushed = false;

  void SetControlBytes();
  void HandleSignals();
  void HandleResize();
};

void TerminalPlatform::Impl::SetControlBytes() {
  const TerminalDescription& d = description;
  const char* pop = kitty_pushed ? kKittyPop : "";
  const char* push = kitty_pushed ? kKittyPush : "";
  signals.SetControlBytes({pop, d.rmkx, d.cursor_reset, d.sgr0, d.cnorm, d.rmcup},
                          {d.smcup, d.smkx, push, d.civis});
}

void TerminalPlatform::Impl::HandleResize() {
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols)) return;
  too_small = !render.Resize(rows, cols);
  if (too_small) {
    render.ShowTooSmall();
  } else {
    render.Redraw(last);
  }
}

void TerminalPlatform::Impl::HandleSignals() {
  if (!active) return;
  const TerminalSignals::Events e = signals.Take();
  if (!e.resized && !e.redraw) return;
  SignalHold hold;
  if (e.redraw) render.ForgetCursor();
  HandleResize();  // also the redraw after a stop: the size may have changed meanwhile
}

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {}

TerminalPlatform::~TerminalPlatform() { LeaveTextScreen(); }

bool TerminalPlatform::Enter8x50() {
  Impl& m = *impl_;
  if (m.active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols) || cols < kColumns || rows < kMinimumRows) return false;
  if (!m.signals.SaveShellModes()) return false;

  UseUtf8Locale();
  // Look at the terminal's description before anything is sent to it.
  if (!ReadTerminalDescription(kTerminalFd, m.description)) return false;
  const TerminalDescription& d = m.description;
  m.render.SetCursorStyle(d.cursor_style);
  m.input.AddKeys(d);
  if (d.cup.empty()) return false;

  m.kitty_pushed = false;
  m.SetControlBytes();
  // Handlers before curses starts, so that it leaves these signals to us.
  if (!m.signals.Install()) return false;
  // The size is the window's, not that of stale LINES/COLUMNS variables.
  use_tioctl(TRUE);
  m.screen = newterm(nullptr, stdout, stdin);
  if (m.screen == nullptr) {
    m.signals.Restore();
    return false;
  }
  set_term(m.screen);
  raw();
  noecho();
  nonl();
  typeahead(-1);  // input is ours: curses must not look at it
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  m.render.SetUpColours();
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  m.signals.SaveProgramModes();
  WriteAll(kTerminalFd, d.smkx);
  m.active = true;
  m.signals.SetActive(true);

  m.input.QueryKeyboardProtocol();
  if (m.input.decoder().kitty_answered()) {
    WriteAll(kTerminalFd, kKittyPush);
    m.kitty_pushed = true;
    m.SetControlBytes();
  }
  m.too_small = false;
  m.render.Forget();
  return true;
}

void TerminalPlatform::LeaveTextScreen() {
  Impl& m = *impl_;
  if (!m.active) return;
  {
    SignalHold hold;
    // What curses does not know about: keyboard protocol, keypad mode,
    // cursor style. Then curses gives back the screen and the modes.
    set_term(m.screen);
    wnoutrefresh(stdscr);
    doupdate();
    std::string before_end = m.kitty_pushed ? kKittyPop : "";
    before_end += m.description.rmkx + m.description.cursor_reset;
    WriteAll(kTerminalFd, before_end);
    curs_set(1);
    endwin();
    delscreen(m.screen);
    m.screen = nullptr;
    m.signals.RestoreShellModes();
    m.signals.SetActive(false);
    m.active = false;
    m.signals.Restore();
  }
  m.input.Clear();
}

void TerminalPlatform::Present(const Video& video) {
  Impl& m = *impl_;
  m.last = video;
  if (!m.active) return;
  m.HandleSignals();
  if (m.too_small) return;
  SignalHold hold;
  m.render.Draw(m.last, false);
}

uint16_t TerminalPlatform::ReadKeyWord() {
  Impl& m = *impl_;
  if (!m.active) return pc::KeyWord(pc::kEsc);  // nothing to read: as if Esc
  for (;;) {
    m.HandleSignals();
    // While the window is too small the keys wait: the user cannot see
    // what they would do.
    uint16_t key;
    if (!m.too_small && m.input.Next(key)) return key;
    if (m.input.Wait(m.signals.wake_fd()) == TerminalInput::Read::kHungUp) TerminalSignals::HangUp();
  }
}

bool TerminalPlatform::TakeTypedKey(uint16_t key) {
  Impl& m = *impl_;
  if (!m.active) return false;
  m.HandleSignals();
  return m.input.Take(key);
}

void TerminalPlatform::Beep() {
  if (impl_->active) WriteAll(kTerminalFd, "\a");
}

void TerminalPlatform::FlushKeys() {
  Impl& m = *impl_;
  m.input.Clear();
  if (m.active) m.input.Flush();
}

void TerminalPlatform::Delay(int milliseconds) {
  Impl& m = *impl_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    m.HandleSignals();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    if (m.active && m.signals.wake_fd() >= 0) {
      struct pollfd p = {m.signals.wake_fd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      usleep(static_cast<useconds_t>(left) * 1000);
    }
  }
}

void TerminalPlatform::WriteConsole(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void TerminalPlatform::Exit(int status) {
  LeaveTextScreen();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace terevox
