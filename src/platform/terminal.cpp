// The terminal's lifecycle: taking it at start-up, giving it back at the
// end, and the calls of the toolkit that tie the signals, the drawing and
// the input together.
#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/signals.h"
#include "platform/terminfo.h"
#include "screen/keywords.h"
#include "screen/video.h"

// ncurses last: its headers define short names (lines, columns, ...).
#include "platform/curses_calls.h"

namespace terevox {

namespace {

// The keyboard protocol's push and pop; its stack belongs to the alternate
// screen.
constexpr char kKittyPush[] = "\x1b[>1u";
constexpr char kKittyPop[] = "\x1b[<u";
// Mouse buttons and the wheel (1000) reported in the SGR form (1006).
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// Whether to ask for mouse reports: where the terminal has them, unless
// TEREVOX_MOUSE=0 says no.
bool WantsMouse(const TerminalDescription& d) {
  const char* setting = std::getenv("TEREVOX_MOUSE");
  return d.mouse && !(setting != nullptr && std::strcmp(setting, "0") == 0);
}

// $TERM as it can be shown in a message: control characters as '?'.
std::string TerminalType() {
  const char* term = std::getenv("TERM");
  std::string type = term != nullptr ? term : "";
  for (char& c : type)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return type;
}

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
  bool resized = false;  // a resize left the screen visible: ReadEvent says so
  bool kitty_pushed = false;
  bool mouse = false;  // reports asked for
  std::string refusal;  // why the last Enter8x50 failed

  void SetControlBytes();
  void TakeAnswers();
  void HandleSignals();
  void HandleResize();
};

void TerminalPlatform::Impl::SetControlBytes() {
  const TerminalDescription& d = description;
  const char* pop = kitty_pushed ? kKittyPop : "";
  const char* push = kitty_pushed ? kKittyPush : "";
  const char* mouse_off = mouse ? kMouseOff : "";
  const char* mouse_on = mouse ? kMouseOn : "";
  signals.SetControlBytes({mouse_off, pop, d.rmkx, d.cursor_reset, d.sgr0, d.cnorm, d.rmcup},
                          {d.smcup, d.smkx, push, mouse_on, d.civis});
}

// The keyboard protocol is switched on once the terminal has said it has one.
void TerminalPlatform::Impl::TakeAnswers() {
  if (input.decoder().attributes_answered()) signals.SetAnswerOwed(false);
  if (kitty_pushed || !input.decoder().kitty_answered()) return;
  SignalHold hold;
  WriteAll(kTerminalFd, kKittyPush);
  kitty_pushed = true;
  SetControlBytes();
}

void TerminalPlatform::Impl::HandleResize() {
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols)) return;
  const bool was_too_small = too_small;
  too_small = !render.Resize(rows, cols);
  // No clicks on the notice: a report would only ring the bell. (A continue
  // after a stop has switched them on again.)
  if (mouse && (too_small || was_too_small)) WriteAll(kTerminalFd, too_small ? kMouseOff : kMouseOn);
  resized = !too_small;
  if (too_small) {
    render.ShowTooSmall();
  } else {
    render.Redraw(last);
  }
}

void TerminalPlatform::Impl::HandleSignals() {
  if (!active) return;
  const TerminalSignals::Events e = signals.Take();
  if (!e.typed.empty()) {
    input.Put(e.typed);
    TakeAnswers();
  }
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
  m.refusal.clear();
  auto refuse = [&m](std::string why) {
    m.refusal = std::move(why);
    return false;
  };
  if (!isatty(STDIN_FILENO)) return refuse("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) return refuse("standard output is not a terminal");
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols)) return refuse("the terminal does not tell its size");
  if (cols < kColumns || rows < kMinimumRows)
    return refuse("needs a terminal of at least " + std::to_string(kColumns) + " x " + std::to_string(kMinimumRows) +
                  " (this one is " + std::to_string(cols) + " x " + std::to_string(rows) + ")");
  if (!m.signals.SaveShellModes()) return refuse(std::string("cannot read the terminal's modes: ") + std::strerror(errno));

  // The terminal library is loaded only now: a batch run never needs it.
  std::string why;
  const CursesCalls* loaded = LoadCurses(why);
  if (loaded == nullptr) return refuse("cannot load the terminal library: " + why);
  const CursesCalls& nc = *loaded;

  UseUtf8Locale();
  // Look at the terminal's description before anything is sent to it.
  const std::string type = TerminalType();
  if (!ReadTerminalDescription(kTerminalFd, m.description))
    return refuse(type.empty() ? "TERM does not name the terminal type" : "terminal type '" + type + "' is not known");
  const TerminalDescription& d = m.description;
  m.render.SetCursorStyle(d.cursor_style);
  m.input.AddKeys(d);
  if (d.cup.empty()) return refuse("terminal type '" + type + "' cannot address the cursor");

  m.kitty_pushed = false;
  m.mouse = WantsMouse(d);
  m.SetControlBytes();
  // Handlers before curses starts, so that it leaves these signals to us.
  if (!m.signals.Install()) return refuse(std::string("cannot make a pipe: ") + std::strerror(errno));
  // From the first byte curses sends until the program is marked active, a
  // stop or an ending signal would find nothing to give back and leave the
  // terminal in the program's modes (mouse reports on): it waits until then.
  SignalHold hold;
  // The size is the window's, not that of stale LINES/COLUMNS variables.
  nc.use_tioctl(TRUE);
  m.screen = nc.newterm(nullptr, stdout, stdin);
  if (m.screen == nullptr) {
    m.signals.Restore();
    return refuse("curses cannot start on terminal type '" + type + "'");
  }
  nc.set_term(m.screen);
  nc.raw();
  nc.noecho();
  nc.nonl();
  nc.typeahead(-1);  // input is ours: curses must not look at it
  nc.intrflush(*nc.stdscr, FALSE);
  nc.keypad(*nc.stdscr, FALSE);
  nc.scrollok(*nc.stdscr, FALSE);
  nc.leaveok(*nc.stdscr, FALSE);
  m.render.SetUpColours(d.truecolour);
  nc.werase(*nc.stdscr);
  nc.wnoutrefresh(*nc.stdscr);
  nc.doupdate();
  m.signals.SaveProgramModes();
  WriteAll(kTerminalFd, d.smkx);
  if (m.mouse) WriteAll(kTerminalFd, kMouseOn);
  m.active = true;
  m.signals.SetActive(true);

  // The answer is taken when it comes: a terminal that never answers must
  // not hold up the first frame.
  m.signals.SetAnswerOwed(true);
  TerminalInput::AskKeyboardProtocol();
  m.too_small = false;
  m.resized = false;
  m.render.Forget();
  return true;
}

void TerminalPlatform::LeaveTextScreen() {
  Impl& m = *impl_;
  if (!m.active) return;
  // An answer still on its way would otherwise reach the shell as typed
  // text: it is waited for (a little) and read here.
  if (!m.input.decoder().attributes_answered()) {
    m.input.Flush();
    if (!m.input.decoder().attributes_answered()) m.signals.AwaitAnswerAndDrop();
  }
  {
    SignalHold hold;
    // What curses does not know about: keyboard protocol, keypad mode,
    // cursor style. Then curses gives back the screen and the modes.
    const CursesCalls& nc = Curses();
    nc.set_term(m.screen);
    nc.wnoutrefresh(*nc.stdscr);
    nc.doupdate();
    std::string before_end = m.mouse ? kMouseOff : "";
    before_end += m.kitty_pushed ? kKittyPop : "";
    before_end += m.description.rmkx + m.description.cursor_reset;
    WriteAll(kTerminalFd, before_end);
    nc.curs_set(1);
    nc.endwin();
    nc.delscreen(m.screen);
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

Event TerminalPlatform::ReadEvent() {
  Impl& m = *impl_;
  if (!m.active) return Event::Key(pc::KeyWord(pc::kEsc));  // nothing to read: as if Esc
  for (;;) {
    m.HandleSignals();
    if (std::exchange(m.resized, false)) return Event::Resize();
    Event event;
    if (m.too_small) {
      // The user cannot see what a key would do on the hidden screen: it is
      // dropped, and the bell says so.
      if (m.input.Discard()) Beep();
    } else if (m.input.Next(event)) {
      return event;
    }
    if (m.input.Wait(m.signals.wake_fd()) == TerminalInput::Read::kHungUp) TerminalSignals::HangUp();
    m.TakeAnswers();
  }
}

bool TerminalPlatform::TakeTypedKey(uint16_t key) {
  Impl& m = *impl_;
  if (!m.active) return false;
  m.HandleSignals();
  const bool found = m.input.Take(key);
  m.TakeAnswers();
  if (!m.too_small) return found;
  // On the too-small notice this key too is dropped, with the others.
  if (m.input.Discard() || found) Beep();
  return false;
}

void TerminalPlatform::Beep() {
  if (impl_->active) WriteAll(kTerminalFd, "\a");
}

void TerminalPlatform::FlushKeys() {
  Impl& m = *impl_;
  m.input.Clear();
  if (!m.active) return;
  m.input.Flush();
  m.TakeAnswers();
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

std::string TerminalPlatform::RefusalReason() const { return impl_->refusal; }

int TerminalPlatform::RichDepth() const { return impl_->active ? impl_->render.rich_depth() : 16; }

int TerminalPlatform::VisibleRows() const { return impl_->active ? std::min(*Curses().LINES, kRows) : kRows; }

int TerminalPlatform::VisibleColumns() const { return impl_->active ? std::min(*Curses().COLS, kColumns) : kColumns; }

void TerminalPlatform::WriteConsole(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void TerminalPlatform::WriteError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

void TerminalPlatform::Exit(int status) {
  LeaveTextScreen();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace terevox
