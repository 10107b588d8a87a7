#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "engine/cp437.h"
#include "platform/keydecoder.h"
#include "screen/video.h"

// ncurses last: its headers define short names (lines, columns, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace terevox {

namespace {

// ---------------------------------------------------------------------------
// What the signal handlers need, kept in plain globals so that they can run
// with async-signal-safe calls only: the bytes that give the terminal back,
// the bytes that take it again, and both terminal modes.

constexpr size_t kControlMax = 512;
struct ControlBytes {
  char bytes[kControlMax];
  size_t length;
};
ControlBytes g_leave_bytes{};
ControlBytes g_enter_bytes{};
struct termios g_shell_modes {};
struct termios g_program_modes {};
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_redraw = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake_pipe[2] = {-1, -1};
constexpr int kTerminalFd = STDOUT_FILENO;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void Wake() {
  if (g_wake_pipe[1] >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &c, 1);
  }
}

void GiveBackSignalSafe() {
  if (!g_active) return;
  WriteAll(kTerminalFd, g_leave_bytes.bytes, g_leave_bytes.length);
  tcsetattr(kTerminalFd, TCSADRAIN, &g_shell_modes);
}

// Ending signals: give the terminal back, then die of the same signal.
void OnEndingSignal(int sig) {
  GiveBackSignalSafe();
  g_active = 0;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool was_active = g_active;
  GiveBackSignalSafe();
  struct sigaction dfl {}, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (was_active && g_active) {
    tcsetattr(kTerminalFd, TCSADRAIN, &g_program_modes);
    WriteAll(kTerminalFd, g_enter_bytes.bytes, g_enter_bytes.length);
    g_redraw = 1;
    Wake();
  }
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  g_redraw = 1;
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  Wake();
  errno = saved_errno;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Signals held back while curses writes, so that the give-back bytes never
// land inside a half-written escape sequence.
sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, s);
  return set;
}

class SignalHold {
 public:
  SignalHold() {
    const sigset_t set = HeldSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// A terminfo string, or empty when the terminal has none.
std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

void Append(ControlBytes& cb, const std::string& s) {
  if (cb.length + s.size() > kControlMax) return;
  std::memcpy(cb.bytes + cb.length, s.data(), s.size());
  cb.length += s.size();
}

// Curses colour of a VGA colour 0-7 (VGA has blue in bit 0, curses red).
short CursesColour(int vga) { return static_cast<short>(((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2)); }

// Short, so that even a narrow window shows it whole.
constexpr char kTooSmall[] = "Please make the window at least 80 x 24.";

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
  KeyDecoder decoder;
  std::deque<uint16_t> keys;
  int escape_wait_ms = 50;

  // Colour set-up: 16 colours and a pair per attribute, 8 colours with
  // bold for bright, or none.
  enum class Colours { k16, k8, kNone } colours = Colours::kNone;

  Video last{};  // the page to draw again after a resize or a stop
  std::vector<uint8_t> shown = std::vector<uint8_t>(kPageBytes);
  bool shown_valid = false;
  int shown_cursor = -2;  // -1 hidden, else row * 80 + column; -2 unknown
  bool too_small = false;

  std::string rmkx;
  bool kitty_pushed = false;
  std::string cursor_style;  // DECSCUSR underline, when terminfo knows Ss
  std::string cursor_reset;

  struct sigaction saved_actions[std::size(kEndingSignals) + std::size(kOtherSignals)] = {};

  void InstallHandlers();
  void RestoreHandlers();
  void AddTerminfoKeys();
  void SetUpColours();
  void QueryKeyboardProtocol();
  void Draw(bool full);
  void ShowCursor(const Video& video, bool force);
  void HandleSignals();
  void HandleResize();
  void Redraw();
  void ReadInput(int timeout_ms);
  [[noreturn]] void HangUp();
  void BuildControlBytes(const std::string& smcup, const std::string& rmcup, const std::string& smkx,
                         const std::string& rmkx, const std::string& cnorm, const std::string& civis,
                         const std::string& sgr0, bool kitty);
};

void TerminalPlatform::Impl::InstallHandlers() {
  size_t n = 0;
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int s : kEndingSignals) sigaction(s, &sa, &saved_actions[n++]);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &saved_actions[n++]);
  sa.sa_handler = OnContinue;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &sa, &saved_actions[n++]);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, &saved_actions[n++]);
}

void TerminalPlatform::Impl::RestoreHandlers() {
  size_t n = 0;
  for (int s : kEndingSignals) sigaction(s, &saved_actions[n++], nullptr);
  for (int s : kOtherSignals) sigaction(s, &saved_actions[n++], nullptr);
}

void TerminalPlatform::Impl::AddTerminfoKeys() {
  struct {
    const char* cap;
    int key;
    unsigned modifiers;
  } const caps[] = {
      {"kf1", KeyDecoder::kF1, 0},     {"kf2", KeyDecoder::kF2, 0},     {"kf3", KeyDecoder::kF3, 0},
      {"kf4", KeyDecoder::kF4, 0},     {"kf5", KeyDecoder::kF5, 0},     {"kf6", KeyDecoder::kF6, 0},
      {"kf7", KeyDecoder::kF7, 0},     {"kf8", KeyDecoder::kF8, 0},     {"kf9", KeyDecoder::kF9, 0},
      {"kf10", KeyDecoder::kF10, 0},   {"kf11", KeyDecoder::kF11, 0},   {"kf12", KeyDecoder::kF12, 0},
      {"kcuu1", KeyDecoder::kUp, 0},   {"kcud1", KeyDecoder::kDown, 0}, {"kcub1", KeyDecoder::kLeft, 0},
      {"kcuf1", KeyDecoder::kRight, 0}, {"khome", KeyDecoder::kHome, 0}, {"kend", KeyDecoder::kEnd, 0},
      {"kich1", KeyDecoder::kIns, 0},  {"kdch1", KeyDecoder::kDel, 0},  {"kpp", KeyDecoder::kPgUp, 0},
      {"knp", KeyDecoder::kPgDn, 0},   {"kcbt", KeyDecoder::kTab, KeyDecoder::kShift},
      {"kent", KeyDecoder::kPadEnter, 0}, {"kb2", KeyDecoder::kPadBegin, 0},
  };
  for (const auto& c : caps) {
    const std::string s = Cap(c.cap);
    if (!s.empty()) decoder.AddSequence(s, c.key, c.modifiers);
  }
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) decoder.SetLinuxConsole(true);
}

void TerminalPlatform::Impl::SetUpColours() {
  colours = Colours::kNone;
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    colours = Colours::k16;
    for (int back = 0; back < 8; ++back)
      for (int fore = 0; fore < 16; ++fore)
        init_pair(static_cast<short>(1 + back * 16 + fore),
                  static_cast<short>(CursesColour(fore & 7) + (fore & 8)), CursesColour(back));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours = Colours::k8;
    // 64 pairs, pair 0 fixed to the terminal's default colours: black on
    // black, which shows nothing anyway, is drawn as a blank in pair 0.
    for (int back = 0; back < 8; ++back)
      for (int fore = 0; fore < 8; ++fore)
        if (back * 8 + fore != 0)
          init_pair(static_cast<short>(back * 8 + fore), CursesColour(fore), CursesColour(back));
  }
}

void TerminalPlatform::Impl::BuildControlBytes(const std::string& smcup, const std::string& rmcup,
                                               const std::string& smkx, const std::string& rmkx,
                                               const std::string& cnorm, const std::string& civis,
                                               const std::string& sgr0, bool kitty) {
  ControlBytes leave{}, enter{};
  // The keyboard protocol stack belongs to the alternate screen: pop first.
  if (kitty) Append(leave, "\x1b[<u");
  Append(leave, rmkx);
  Append(leave, cursor_reset);
  Append(leave, sgr0);
  Append(leave, cnorm);
  Append(leave, rmcup);
  Append(enter, smcup);
  Append(enter, smkx);
  if (kitty) Append(enter, "\x1b[>1u");
  Append(enter, civis);
  SignalHold hold;
  g_leave_bytes = leave;
  g_enter_bytes = enter;
}

void TerminalPlatform::Impl::QueryKeyboardProtocol() {
  // Ask for the keyboard protocol flags, then for the device attributes,
  // which every terminal answers: once that answer is in, a missing answer
  // to the first query means no protocol.
  const char query[] = "\x1b[?u\x1b[c";
  WriteAll(kTerminalFd, query, sizeof query - 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!decoder.attributes_answered()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    std::vector<uint16_t> out;
    decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)), out);
    keys.insert(keys.end(), out.begin(), out.end());
  }
}

void TerminalPlatform::Impl::ShowCursor(const Video& video, bool force) {
  int where = -1;
  if (video.CursorVisible()) {
    const CursorPosition c = video.cursor[Video::ValidPage(video.active_page) ? video.active_page : 0];
    if (c.left >= 0 && c.left < kColumns && c.left < COLS && c.top >= 0 && c.top < kRows && c.top < LINES)
      where = c.top * kColumns + c.left;
  }
  if (where >= 0) wmove(stdscr, where / kColumns, where % kColumns);
  if (!force && where == shown_cursor) return;
  if ((where < 0) != (shown_cursor < 0) || force || shown_cursor == -2) {
    if (where < 0) {
      curs_set(0);
    } else {
      // curs_set only sends what it thinks has changed; after a stop the
      // terminal's state is unknown.
      if (force) curs_set(0);
      curs_set(1);
      if (!cursor_style.empty()) {
        wnoutrefresh(stdscr);
        doupdate();
        WriteAll(kTerminalFd, cursor_style.data(), cursor_style.size());
      }
    }
  }
  shown_cursor = where;
}

void TerminalPlatform::Impl::Draw(bool full) {
  const Video& video = last;
  const int page_number = Video::ValidPage(video.active_page) ? video.active_page : 0;
  const uint8_t* page = video.Page(page_number);
  const int rows = std::min(LINES, kRows);
  const int cols = std::min(COLS, kColumns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int at = (r * kColumns + c) * 2;
      if (!full && shown_valid && shown[at] == page[at] && shown[at + 1] == page[at + 1]) continue;
      const uint8_t ch = page[at];
      const uint8_t attribute = page[at + 1];
      wchar_t text[2] = {L' ', 0};
      if (ch != 0) {
        const wchar_t w = static_cast<wchar_t>(Cp437ToUnicode(ch));
        text[0] = wcwidth(w) == 1 ? w : L'?';
      }
      const int fore = attribute & 15, back = (attribute >> 4) & 7;
      attr_t attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
      short pair = 0;
      switch (colours) {
        case Colours::k16:
          pair = static_cast<short>(1 + back * 16 + fore);
          break;
        case Colours::k8:
          pair = static_cast<short>(back * 8 + (fore & 7));
          if (pair == 0) text[0] = L' ';
          if (fore & 8) attrs |= A_BOLD;
          break;
        case Colours::kNone:
          if (fore & 8) attrs |= A_BOLD;
          if (back != 0) attrs |= A_REVERSE;
          break;
      }
      cchar_t cell;
      setcchar(&cell, text, attrs, pair, nullptr);
      mvwadd_wch(stdscr, r, c, &cell);
    }
  }
  std::memcpy(shown.data(), page, kPageBytes);
  shown_valid = true;
  ShowCursor(video, full);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::Impl::HandleResize() {
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols)) return;
  resize_term(rows, cols);
  shown_valid = false;
  if (cols < kColumns || rows < 24) {
    too_small = true;
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, kTooSmall, std::min(COLS, static_cast<int>(sizeof kTooSmall - 1)));
    curs_set(0);
    shown_cursor = -1;
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  too_small = false;
  Redraw();
}

void TerminalPlatform::Impl::Redraw() {
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid = false;
  Draw(true);
}

void TerminalPlatform::Impl::HandleSignals() {
  if (!active) return;
  if (g_wake_pipe[0] >= 0) {
    char buffer[64];
    while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  const bool resized = g_resized, redraw = g_redraw;
  g_resized = 0;
  g_redraw = 0;
  if (!resized && !redraw) return;
  SignalHold hold;
  if (redraw) shown_cursor = -2;
  HandleResize();  // also the redraw after a stop: the size may have changed meanwhile
}

void TerminalPlatform::Impl::HangUp() {
  // The terminal is gone: end as a hang-up would.
  GiveBackSignalSafe();
  g_active = 0;
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void TerminalPlatform::Impl::ReadInput(int timeout_ms) {
  struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
  const int n = poll(p, 2, timeout_ms);
  if (n < 0) return;  // a signal: the caller looks at it
  if (n == 0) {
    std::vector<uint16_t> out;
    decoder.Timeout(out);
    keys.insert(keys.end(), out.begin(), out.end());
    return;
  }
  if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) HangUp();
    if (got > 0) {
      std::vector<uint16_t> out;
      decoder.Feed(std::string_view(buffer, static_cast<size_t>(got)), out);
      keys.insert(keys.end(), out.begin(), out.end());
    }
  }
}

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {
  if (const char* wait = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(wait);
    if (ms > 0 && ms < 2000) impl_->escape_wait_ms = ms;
  }
}

TerminalPlatform::~TerminalPlatform() { LeaveTextScreen(); }

bool TerminalPlatform::Enter8x50() {
  Impl& m = *impl_;
  if (m.active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols) || cols < kColumns || rows < 24) return false;
  if (tcgetattr(kTerminalFd, &g_shell_modes) != 0) return false;

  UseUtf8Locale();
  // Look at the terminal's description before anything is sent to it.
  int error = 0;
  if (setupterm(nullptr, kTerminalFd, &error) != OK) return false;
  const std::string smcup = Cap("smcup"), rmcup = Cap("rmcup"), smkx = Cap("smkx"), rmkx = Cap("rmkx"),
                    cnorm = Cap("cnorm"), civis = Cap("civis"), sgr0 = Cap("sgr0"), cup = Cap("cup");
  const std::string ss = Cap("Ss"), se = Cap("Se");
  m.cursor_style.clear();
  m.cursor_reset.clear();
  if (!ss.empty()) {
    if (const char* s = tiparm(ss.c_str(), 4)) m.cursor_style = s;
    if (!se.empty()) {
      m.cursor_reset = se;
    } else if (const char* s = tiparm(ss.c_str(), 0)) {
      m.cursor_reset = s;
    }
  }
  m.rmkx = rmkx;
  m.AddTerminfoKeys();
  del_curterm(cur_term);
  if (cup.empty()) return false;

  if (pipe(g_wake_pipe) != 0) return false;
  for (int fd : g_wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  m.BuildControlBytes(smcup, rmcup, smkx, rmkx, cnorm, civis, sgr0, false);
  // Handlers before curses starts, so that it leaves these signals to us.
  m.InstallHandlers();
  // The size is the window's, not that of stale LINES/COLUMNS variables.
  use_tioctl(TRUE);
  m.screen = newterm(nullptr, stdout, stdin);
  if (m.screen == nullptr) {
    m.RestoreHandlers();
    for (int& fd : g_wake_pipe) close(fd), fd = -1;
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
  m.SetUpColours();
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  tcgetattr(kTerminalFd, &g_program_modes);
  WriteAll(kTerminalFd, smkx.data(), smkx.size());
  m.active = true;
  m.kitty_pushed = false;
  g_active = 1;

  m.QueryKeyboardProtocol();
  if (m.decoder.kitty_answered()) {
    const char push[] = "\x1b[>1u";
    WriteAll(kTerminalFd, push, sizeof push - 1);
    m.BuildControlBytes(smcup, rmcup, smkx, rmkx, cnorm, civis, sgr0, true);
    m.kitty_pushed = true;
  }
  m.too_small = false;
  m.shown_valid = false;
  m.shown_cursor = -2;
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
    std::string before_end = m.kitty_pushed ? "\x1b[<u" : "";
    before_end += m.rmkx + m.cursor_reset;
    WriteAll(kTerminalFd, before_end.data(), before_end.size());
    curs_set(1);
    endwin();
    delscreen(m.screen);
    m.screen = nullptr;
    tcsetattr(kTerminalFd, TCSADRAIN, &g_shell_modes);
    g_active = 0;
    m.active = false;
    m.RestoreHandlers();
  }
  for (int& fd : g_wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_resized = 0;
  g_redraw = 0;
  m.keys.clear();
  m.decoder.Clear();
}

void TerminalPlatform::Present(const Video& video) {
  Impl& m = *impl_;
  m.last = video;
  if (!m.active) return;
  m.HandleSignals();
  if (m.too_small) return;
  SignalHold hold;
  m.Draw(false);
}

uint16_t TerminalPlatform::ReadKeyWord() {
  Impl& m = *impl_;
  if (!m.active) return 0x011B;
  for (;;) {
    m.HandleSignals();
    // While the window is too small the keys wait: the user cannot see
    // what they would do.
    if (!m.too_small && !m.keys.empty()) {
      const uint16_t key = m.keys.front();
      m.keys.pop_front();
      return key;
    }
    m.ReadInput(m.decoder.Pending() ? m.escape_wait_ms : -1);
  }
}

void TerminalPlatform::FlushKeys() {
  Impl& m = *impl_;
  m.keys.clear();
  m.decoder.Clear();
  if (!m.active) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[256];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
  }
}

void TerminalPlatform::Delay(int milliseconds) {
  Impl& m = *impl_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    m.HandleSignals();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    if (m.active && g_wake_pipe[0] >= 0) {
      struct pollfd p = {g_wake_pipe[0], POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      usleep(static_cast<useconds_t>(left) * 1000);
    }
  }
}

void TerminalPlatform::WriteConsole(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void TerminalPlatform::Exit(int status) {
  LeaveTextScreen();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace terevox
