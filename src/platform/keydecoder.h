// Turns the bytes a terminal sends for key presses into the key words of the
// enhanced PC keyboard (scan code * 256 + character code). Pure code: bytes
// in, key words out, no terminal access, so that every sequence can be tested
// and fuzzed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace terevox {

class KeyDecoder {
 public:
  // Physical keys that have a row of key words (plain, Shift, Ctrl, Alt).
  // Characters of the main block are named by their unshifted ASCII code.
  enum Key : int {
    kNone = 0,
    // 1..127: the main-block key whose unshifted character is that code.
    kEnter = 0x100, kBackspace, kTab, kEsc,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
    // Keypad with NumLock off (cursor functions) ...
    kPadUp, kPadDown, kPadLeft, kPadRight, kPadHome, kPadEnd, kPadPgUp, kPadPgDn, kPadIns, kPadDel,
    kPadBegin,
    // ... and with NumLock on (digits), then the operator keys.
    kPad0, kPad1, kPad2, kPad3, kPad4, kPad5, kPad6, kPad7, kPad8, kPad9, kPadDot,
    kPadPlus, kPadMinus, kPadStar, kPadSlash, kPadEnter,
    kKeyLimit
  };
  enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

  // The key word of a key with modifiers, or 0 when the keyboard BIOS
  // reports nothing for that combination.
  static uint16_t Word(int key, unsigned modifiers);

  KeyDecoder();

  // Adds a sequence the terminal's description names for a key (terminfo
  // key strings); it takes precedence over the built-in forms.
  void AddSequence(std::string_view bytes, int key, unsigned modifiers = 0);
  // The Linux console's application keypad: ESC O l is keypad +, ESC O S/R/Q
  // keypad - * /, and its F1-F4 come as ESC [ [ A-D.
  void SetLinuxConsole(bool on) { linux_console_ = on; }

  // Decodes bytes; complete key words are appended to out. A sequence cut
  // off at the end of bytes is kept for the next call.
  void Feed(std::string_view bytes, std::vector<uint16_t>& out);
  // No byte followed within the wait: what is pending is taken as typed
  // (a lone ESC is Esc, ESC x is Alt+x) or dropped.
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
  Result DecodeOne(std::string_view in, size_t& used, std::vector<uint16_t>& out, bool at_timeout);
  Result DecodeEscape(std::string_view in, size_t& used, std::vector<uint16_t>& out, bool at_timeout);
  // ESC [ ... or ESC O ...; extra holds Alt when an ESC came before.
  Result DecodeIntroduced(std::string_view in, unsigned extra, size_t& used, std::vector<uint16_t>& out,
                          bool at_timeout);
  void DecodeCsi(std::string_view params, char intermediate, char final_byte, std::vector<uint16_t>& out,
                 unsigned extra);
  void DecodeSs3(std::string_view params, char final_byte, std::vector<uint16_t>& out, unsigned extra);
  static void Emit(int key, unsigned modifiers, std::vector<uint16_t>& out);
  static void EmitChar(char32_t code_point, unsigned modifiers, std::vector<uint16_t>& out);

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
