/*
 * Turns the terminal's bytes into a queue of events. Wait, Take, Flush and Put all pass their
 * bytes through Decode to one decoder, so a sequence split between two reads is still joined, and
 * Next hands the events out in order. While the decoder is Pending on an unfinished sequence, Wait
 * limits its poll to escape_wait_ms_ and then has Timeout settle what is there.
 */
#include "platform/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/signals.h"

namespace terevox {

TerminalInput::TerminalInput() {
  if (const char* wait = std::getenv("ESCDELAY")) {
    // strtol, not atoi: a number past int's range would be undefined.
    char* end = nullptr;
    const long ms = std::strtol(wait, &end, 10);
    // "100" and "100ms" both give 100; "0", "2000" and text without a leading number leave the
    // default of 50.
    if (end != wait && ms > 0 && ms < 2000) escape_wait_ms_ = static_cast<int>(ms);
  }
}

void TerminalInput::AddKeys(const TerminalDescription& description) {
  for (const auto& k : description.keys) decoder_.AddSequence(k.bytes, k.key, k.modifiers);
  if (description.linux_console) decoder_.SetLinuxConsole(true);
}

void TerminalInput::Decode(const char* bytes, long length) {
  std::vector<Event> out;
  decoder_.Feed(std::string_view(bytes, static_cast<size_t>(length)), out);
  events_.insert(events_.end(), out.begin(), out.end());
}

void TerminalInput::Put(std::string_view bytes) { Decode(bytes.data(), static_cast<long>(bytes.size())); }

void TerminalInput::AskKeyboardProtocol() {
  // The keyboard protocol flags, then the device attributes, which every
  // terminal answers: an attributes answer without a protocol answer before
  // it means no protocol.
  WriteAll(kTerminalFd, "\x1b[?u\x1b[c");
}

TerminalInput::Read TerminalInput::Wait(int wake_fd) {
  struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // With nothing half decoded there is no time limit: input, wake_fd or a signal ends the wait.
  // Nothing is read from wake_fd here, so emptying it is left to the caller.
  const int n = poll(p, 2, decoder_.Pending() ? escape_wait_ms_ : -1);
  if (n < 0) return Read::kDone;  // a signal: the caller looks at it
  if (n == 0) {
    std::vector<Event> out;
    decoder_.Timeout(out);
    events_.insert(events_.end(), out.begin(), out.end());
    return Read::kDone;
  }
  // A hang-up or error is read too, since the read is what tells the end of input from a passing
  // condition.
  if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // Interrupted or nothing ready is no hang-up; the caller simply waits again.
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return Read::kHungUp;
    if (got > 0) Decode(buffer, got);
  }
  return Read::kDone;
}

bool TerminalInput::Discard() {
  const bool any = !events_.empty();
  events_.clear();
  return any;
}

bool TerminalInput::Next(Event& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool TerminalInput::Take(uint16_t key) {
  // The first poll does not wait. If what it read ends inside a sequence, the next one gives the
  // rest escape_wait_ms_ to arrive.
  for (int wait = 0;; wait = escape_wait_ms_) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    const int n = poll(&p, 1, wait);
    if (n > 0 && (p.revents & POLLIN)) {
      char buffer[512];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) Decode(buffer, got);
      if (got > 0 && decoder_.Pending()) continue;
    } else if (n == 0 && decoder_.Pending()) {
      std::vector<Event> out;
      decoder_.Timeout(out);
      events_.insert(events_.end(), out.begin(), out.end());
    }
    // A sequence begun waits once for its end, then is decoded as it is.
    if (!decoder_.Pending() || wait != 0) break;
  }
  // Takes the earliest match only; the other events keep their places for Next.
  for (auto k = events_.begin(); k != events_.end(); ++k) {
    if (k->IsKey(key)) {
      events_.erase(k);
      return true;
    }
  }
  return false;
}

void TerminalInput::Clear() {
  events_.clear();
  decoder_.Clear();
}

void TerminalInput::Flush() {
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    // A poll of 0 ms keeps the read from blocking once the input is drained.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    Decode(buffer, n);
  }
  // Comes last, to drop the events that the loop has just queued and any sequence left unfinished.
  Clear();
}

}  // namespace terevox
