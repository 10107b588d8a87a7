#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace terevox {

namespace {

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
// Taken with an exchange: a signal between reading and clearing a plain
// flag would be lost, its wake-up byte already drained.
std::atomic<int> g_redraw{0};
std::atomic<int> g_resized{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_wake_pipe[2] = {-1, -1};
// The terminal's answer to the keyboard protocol query is still on its way:
// given back before it comes, the terminal would hand it to the shell as
// typed text. What a stop read while waiting for it is kept for the key
// decoder.
volatile sig_atomic_t g_answer_owed = 0;
constexpr int kAnswerWaitMs = 200;
ControlBytes g_held_input{};

// Where a scan of the input stands in the device attributes answer,
// ESC [ ? Ps ; ... c, the last of the answers.
enum class AnswerScan { kOutside, kEscape, kBracket, kParameters, kEnded };

AnswerScan ScanAnswer(AnswerScan at, char c) {
  if (c == '\x1b') return AnswerScan::kEscape;
  switch (at) {
    case AnswerScan::kEscape:
      return c == '[' ? AnswerScan::kBracket : AnswerScan::kOutside;
    case AnswerScan::kBracket:
      return c == '?' ? AnswerScan::kParameters : AnswerScan::kOutside;
    case AnswerScan::kParameters:
      if (c == 'c') return AnswerScan::kEnded;
      return (c >= '0' && c <= '9') || c == ';' ? AnswerScan::kParameters : AnswerScan::kOutside;
    default:
      return AnswerScan::kOutside;
  }
}

int MillisecondsSince(const struct timespec& start) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Reads the terminal's input until the owed answer has ended, for a bounded
// time; keeps what it read when `keep`, else drops it and what follows it.
void AwaitAnswer(bool keep) {
  if (!g_answer_owed) return;
  g_answer_owed = 0;
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  AnswerScan at = AnswerScan::kOutside;
  while (at != AnswerScan::kEnded) {
    const int left = kAnswerWaitMs - MillisecondsSince(start);
    if (left <= 0) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    const int n = poll(&p, 1, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !(p.revents & POLLIN)) break;
    char buffer[64];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) at = ScanAnswer(at, buffer[i]);
    if (keep) {
      const size_t fits = std::min(static_cast<size_t>(got), kControlMax - g_held_input.length);
      std::memcpy(g_held_input.bytes + g_held_input.length, buffer, fits);
      g_held_input.length += fits;
    }
  }
  if (!keep) tcflush(STDIN_FILENO, TCIFLUSH);  // the rest of an answer cut short
}

void Wake() {
  if (g_wake_pipe[1] >= 0) {
    const char c = 0;
    // The write end does not block: a full pipe drops this byte, which costs nothing, as the pipe
    // is readable already and the flag holds the event.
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
  if (g_active) AwaitAnswer(false);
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
  if (was_active) AwaitAnswer(true);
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
    g_redraw.store(1);
    Wake();
  }
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  g_redraw.store(1);
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized.store(1);
  Wake();
  errno = saved_errno;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// A piece that does not fit is left out whole rather than cut.
ControlBytes MakeControlBytes(std::initializer_list<std::string_view> pieces) {
  ControlBytes cb{};
  for (std::string_view s : pieces) {
    // Later pieces still get their chance: with 510 bytes used, a piece of 4 is skipped but one of
    // 2 fills the 512.
    if (cb.length + s.size() > kControlMax) continue;
    std::memcpy(cb.bytes + cb.length, s.data(), s.size());
    cb.length += s.size();
  }
  return cb;
}

}  // namespace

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

bool TerminalSignals::SaveShellModes() { return tcgetattr(kTerminalFd, &g_shell_modes) == 0; }

void TerminalSignals::SaveProgramModes() { tcgetattr(kTerminalFd, &g_program_modes); }

void TerminalSignals::RestoreShellModes() { tcsetattr(kTerminalFd, TCSADRAIN, &g_shell_modes); }

void TerminalSignals::SetControlBytes(std::initializer_list<std::string_view> leave,
                                      std::initializer_list<std::string_view> enter) {
  // Built before the hold, so signals wait only for the two copies and no held signal's handler
  // meets a half-copied buffer.
  const ControlBytes l = MakeControlBytes(leave), e = MakeControlBytes(enter);
  SignalHold hold;
  g_leave_bytes = l;
  g_enter_bytes = e;
}

static_assert(std::size(kEndingSignals) + std::size(kOtherSignals) == TerminalSignals::kHandled);

bool TerminalSignals::Install() {
  if (pipe(g_wake_pipe) != 0) return false;
  for (int fd : g_wake_pipe) {
    // Take reads until the pipe is empty, and would hang there if the read end could block.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  size_t n = 0;
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int s : kEndingSignals) sigaction(s, &sa, &saved_[n++]);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &saved_[n++]);
  sa.sa_handler = OnContinue;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &sa, &saved_[n++]);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, &saved_[n++]);
  return true;
}

void TerminalSignals::Restore() {
  size_t n = 0;
  for (int s : kEndingSignals) sigaction(s, &saved_[n++], nullptr);
  for (int s : kOtherSignals) sigaction(s, &saved_[n++], nullptr);
  for (int& fd : g_wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_resized.store(0);
  g_redraw.store(0);
  g_answer_owed = 0;
  g_held_input.length = 0;
}

void TerminalSignals::SetAnswerOwed(bool owed) { g_answer_owed = owed ? 1 : 0; }

void TerminalSignals::AwaitAnswerAndDrop() { AwaitAnswer(false); }

void TerminalSignals::SetActive(bool active) { g_active = active ? 1 : 0; }

TerminalSignals::Events TerminalSignals::Take() {
  if (g_wake_pipe[0] >= 0) {
    char buffer[64];
    while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  Events e;
  e.resized = g_resized.exchange(0) != 0;
  e.redraw = g_redraw.exchange(0) != 0;
  if (g_held_input.length > 0) {
    SignalHold hold;
    e.typed.assign(g_held_input.bytes, g_held_input.length);
    g_held_input.length = 0;
  }
  return e;
}

int TerminalSignals::wake_fd() const { return g_wake_pipe[0]; }

void TerminalSignals::HangUp() {
  GiveBackSignalSafe();
  g_active = 0;
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  // Reached only when the raised signal did not end the process, for instance because it is
  // blocked.
  _exit(128 + SIGHUP);
}

SignalHold::SignalHold() {
  sigset_t set;
  sigemptyset(&set);
  // SIGSEGV, SIGBUS, SIGFPE and SIGABRT stay out: a fault cannot be put off until the hold ends.
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

// Putting back the earlier mask lets holds nest: an inner one ending leaves the outer one's
// signals blocked.
SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace terevox
