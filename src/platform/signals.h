// The signals of a program that holds the terminal: ending signals give the
// terminal back and end the process as the signal would, a stop gives it
// back and takes it again on continuing, a resize or a continue wakes the
// key loop. The handlers use async-signal-safe calls only.
#pragma once

#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace terevox {

// The terminal: everything is drawn on standard output, its modes are
// standard output's.
inline constexpr int kTerminalFd = 1;

// Writes all bytes, going on after interruptions; gives up on an error.
// Safe in a signal handler.
void WriteAll(int fd, const char* bytes, size_t length);
inline void WriteAll(int fd, std::string_view bytes) { WriteAll(fd, bytes.data(), bytes.size()); }

class TerminalSignals {
 public:
  static constexpr size_t kHandled = 11;  // signals that get a handler

  // The terminal modes of the shell, to be given back; false when the
  // terminal has none.
  bool SaveShellModes();
  // The modes the program set up, to be taken again after a stop.
  void SaveProgramModes();
  void RestoreShellModes();
  // The bytes that give the terminal back and those that take it again,
  // each given as its pieces in order.
  void SetControlBytes(std::initializer_list<std::string_view> leave,
                       std::initializer_list<std::string_view> enter);

  // The wake pipe and the handlers; false when no pipe can be made.
  bool Install();
  // The handlers as they were, the pipe closed, no event left.
  void Restore();
  // Whether a signal finds the terminal in the program's hands.
  void SetActive(bool active);
  // Whether the terminal still owes the answer to the keyboard protocol
  // query. While it does, an ending signal or a stop waits a little for it
  // before giving the terminal back, so that it does not reach the shell.
  void SetAnswerOwed(bool owed);
  // The same wait when the program gives the terminal back itself: the
  // answer and whatever follows it are dropped.
  void AwaitAnswerAndDrop();

  struct Events {
    bool resized = false;
    bool redraw = false;  // after a stop: the screen is unknown
    std::string typed;    // what a stop read while waiting for the answer
  };
  // What happened since the last call; empties the wake pipe.
  Events Take();
  // Readable when a signal came in; -1 when none is installed.
  int wake_fd() const;

  // The terminal is gone: give it back (as far as it goes) and end as a
  // hang-up ends the process.
  [[noreturn]] static void HangUp();

 private:
  struct sigaction saved_[kHandled] = {};
};

// Holds back the signals that touch the terminal while it is being written,
// so that the give-back bytes never land inside a half-written escape
// sequence.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

}  // namespace terevox
