/*
 * Carries the terminal through signals. The handlers get no object, so they work on file-level
 * globals, which TerminalSignals fills. Modes and control bytes have to be stored before
 * SetActive(true), since from then on a handler may send them. The resize and continue handlers
 * draw nothing: they set a flag and write a byte to a pipe, which ends a poll on it, and Take
 * later hands the flags over as events.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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
volatile sig_atomic_t g_redraw = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake_pipe[2] = {-1, -1};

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
  GiveBackSignalSafe();
  g_active = 0;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // The signal is blocked while its own handler runs, so without this raise would leave it
  // pending; the default action is in place by now.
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
  // Blocked again before the handler goes back in, so a second stop cannot enter OnStop from
  // within itself.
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

// Covers SIGSTOP too, which no handler can catch, so the redraw comes even when OnStop never ran.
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
  // The slots of saved_ are read in the order Install filled them: 0 to 7 ending signals, 8 to 10
  // the others.
  size_t n = 0;
  for (int s : kEndingSignals) sigaction(s, &saved_[n++], nullptr);
  for (int s : kOtherSignals) sigaction(s, &saved_[n++], nullptr);
  for (int& fd : g_wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_resized = 0;
  g_redraw = 0;
}

void TerminalSignals::SetActive(bool active) { g_active = active ? 1 : 0; }

TerminalSignals::Events TerminalSignals::Take() {
  // Pipe before flags: a signal arriving in between leaves its byte, so the next poll returns at
  // once.
  if (g_wake_pipe[0] >= 0) {
    char buffer[64];
    while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  Events e;
  e.resized = g_resized;
  e.redraw = g_redraw;
  g_resized = 0;
  g_redraw = 0;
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
