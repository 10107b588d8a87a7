// Reading the terminal's input: bytes from standard input through the key
// decoder into a queue of events, the wait for the rest of an escape
// sequence, and the keyboard protocol query.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/keydecoder.h"
#include "platform/terminfo.h"

namespace terevox {

class TerminalInput {
 public:
  TerminalInput();

  // The sequences of the terminal's description.
  void AddKeys(const TerminalDescription& description);
  const KeyDecoder& decoder() const { return decoder_; }

  // Asks the terminal for its keyboard protocol. The answer, if one comes,
  // arrives with the keys and is noted by the decoder; nothing waits for it.
  static void AskKeyboardProtocol();

  enum class Read { kDone, kHungUp };
  // Waits for input (or the wake descriptor, or the end of an escape
  // sequence's wait) and decodes what came.
  Read Wait(int wake_fd);
  // Decodes bytes read elsewhere, as if they came now.
  void Put(std::string_view bytes);
  bool Next(Event& event);
  // Decodes what the terminal has now (a lone ESC after its wait) and takes
  // `key` out of the queue when it is there.
  bool Take(uint16_t key);
  // Drops the events decoded so far; true when there were any.
  bool Discard();
  // Drops the queue and anything half decoded.
  void Clear();
  // Also drops what the terminal has sent and not yet been read, though its
  // answers are still noted. Never waits.
  void Flush();

 private:
  void Decode(const char* bytes, long length);

  KeyDecoder decoder_;
  std::deque<Event> events_;
  int escape_wait_ms_ = 50;
};

}  // namespace terevox
