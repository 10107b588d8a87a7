// Turns the bytes a terminal sends for key presses into the key words of the
// enhanced PC keyboard (scan code * 256 + character code), and its SGR mouse
// reports (CSI < b ; x ; y M or m) into mouse events. Pure code: bytes in,
// events out, no terminal access, so that every sequence can be tested and
// fuzzed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen/event.h"
#include "screen/keywords.h"

namespace terevox {

class KeyDecoder {
 public:
  // The keys and modifiers of the keyboard's table, as KeyDecoder::kF1 etc.
  using enum pc::Key;
  using enum pc::Modifier;

  // Adds a sequence the terminal's description names for a key (terminfo
  // key strings); it takes precedence over the built-in forms.
  void AddSequence(std::string_view bytes, int key, unsigned modifiers = 0);
  // The Linux console's application keypad: ESC O l is keypad +, ESC O S/R/Q
  // keypad - * /, and its F1-F4 come as ESC [ [ A-D.
  void SetLinuxConsole(bool on) { linux_console_ = on; }

  // Decodes bytes; complete events are appended to out. A sequence cut off
  // at the end of bytes is kept for the next call.
  void Feed(std::string_view bytes, std::vector<Event>& out);
  // No byte followed within the wait: what is pending is taken as typed
  // (a lone ESC is Esc, ESC x is Alt+x) or dropped.
  void Timeout(std::vector<Event>& out);
  // The same, keeping only the key words.
  void Feed(std::string_view bytes, std::vector<uint16_t>& out);
  void Timeout(std::vector<uint16_t>& out);
  // True while a partial sequence waits for more bytes (or the timeout).
  bool Pending() const { return !pending_.empty(); }
  void Clear() {
    pending_.clear();
    discard_ = kDiscardNone;
  }

  // Answers of the terminal seen in the input: the keyboard protocol query
  // (CSI ? flags u) and the primary device attributes (CSI ? ... c).
  bool kitty_answered() const { return kitty_answered_; }
  bool attributes_answered() const { return attributes_answered_; }

 private:
  enum class Result { kDone, kNeedMore };
  // Decodes one unit at the start of in; sets used to the bytes taken.
  Result DecodeOne(std::string_view in, size_t& used, std::vector<Event>& out, bool at_timeout);
  Result DecodeEscape(std::string_view in, size_t& used, std::vector<Event>& out, bool at_timeout);
  // ESC [ ... or ESC O ...; extra holds Alt when an ESC came before.
  Result DecodeIntroduced(std::string_view in, unsigned extra, size_t& used, std::vector<Event>& out,
                          bool at_timeout);
  void DecodeCsi(std::string_view params, char intermediate, char final_byte, std::vector<Event>& out,
                 unsigned extra);
  void DecodeSs3(std::string_view params, char final_byte, std::vector<Event>& out, unsigned extra);
  // CSI < b ; x ; y M (press, drag, wheel) or m (release); false when the
  // parameters are not exactly three numbers that name a cell.
  static bool DecodeSgrMouse(std::string_view params, char final_byte, std::vector<Event>& out);
  static void Emit(int key, unsigned modifiers, std::vector<Event>& out);
  static void EmitChar(char32_t code_point, unsigned modifiers, std::vector<Event>& out);

  struct Sequence {
    int key;
    unsigned modifiers;
  };
  std::map<std::string, Sequence, std::less<>> table_;
  std::string pending_;
  enum Discard { kDiscardNone, kDiscardSs3Params, kDiscardCsiParams, kDiscardCsiIntermediates };
  Discard discard_ = kDiscardNone;
  bool linux_console_ = false;
  bool kitty_answered_ = false;
  bool attributes_answered_ = false;
};

}  // namespace terevox
