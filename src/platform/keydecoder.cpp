#include "platform/keydecoder.h"

#include <array>

#include "base/cp437.h"

namespace terevox {

namespace {

constexpr char kEscape = 0x1B;

using K = KeyDecoder;
using pc::kMainKeys;
using pc::MainKey;

// The main-block key of a printable ASCII character; shifted tells whether
// Shift is needed for it.
bool FindMainKey(char32_t c, int& key, bool& shifted) {
  if (c >= 'a' && c <= 'z') {
    key = static_cast<int>(c), shifted = false;
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    key = static_cast<int>(c - 'A' + 'a'), shifted = true;
    return true;
  }
  for (const MainKey& m : kMainKeys) {
    if (static_cast<char32_t>(m.lower) == c || static_cast<char32_t>(m.upper) == c) {
      key = m.lower, shifted = static_cast<char32_t>(m.lower) != c;
      return true;
    }
  }
  return false;
}

// The key of a C0 control byte as a terminal sends it.
void ControlKey(uint8_t byte, int& key, unsigned& modifiers) {
  modifiers = 0;
  switch (byte) {
    case 0x0D: key = K::kEnter; return;
    case 0x09: key = K::kTab; return;
    case 0x08:
    case 0x7F: key = K::kBackspace; return;
    case 0x1B: key = K::kEsc; return;
    case 0x00: key = '2'; break;
    case 0x1C: key = '\\'; break;
    case 0x1D: key = ']'; break;
    case 0x1E: key = '6'; break;
    case 0x1F: key = '-'; break;
    default: key = 'a' + byte - 1; break;  // Ctrl+A .. Ctrl+Z
  }
  modifiers = K::kCtrl;
}

// Modifier parameter of xterm and kitty: 1 + bits (Shift 1, Alt 2, Ctrl 4,
// Meta/Super counted as Alt; lock bits ignored).
unsigned ModifiersOf(long parameter) {
  if (parameter < 2) return 0;
  const unsigned long bits = static_cast<unsigned long>(parameter - 1);
  unsigned m = bits & 7u;
  if (bits & (8u | 32u)) m |= K::kAlt;
  return m;
}

// The fields of a CSI parameter string: numbers split by ';', of each only
// the part before a ':'. Missing numbers are -1.
std::array<long, 4> Fields(std::string_view params, long& event) {
  std::array<long, 4> f = {-1, -1, -1, -1};
  event = -1;
  size_t field = 0, sub = 0;
  long value = -1;
  auto store = [&] {
    if (field < f.size()) {
      if (sub == 0) f[field] = value;
      if (field == 1 && sub == 1) event = value;
    }
  };
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value);
      if (value < 10000000) value = value * 10 + (c - '0');
    } else if (c == ':') {
      store();
      ++sub;
      value = -1;
    } else if (c == ';') {
      store();
      ++field;
      sub = 0;
      value = -1;
    }
  }
  store();
  return f;
}

// CSI n ~ keys.
int TildeKey(long n, unsigned& extra) {
  extra = 0;
  switch (n) {
    case 1: case 7: return K::kHome;
    case 2: return K::kIns;
    case 3: return K::kDel;
    case 4: case 8: return K::kEnd;
    case 5: return K::kPgUp;
    case 6: return K::kPgDn;
    case 11: return K::kF1;
    case 12: return K::kF2;
    case 13: return K::kF3;
    case 14: return K::kF4;
    case 15: return K::kF5;
    case 17: return K::kF6;
    case 18: return K::kF7;
    case 19: return K::kF8;
    case 20: return K::kF9;
    case 21: return K::kF10;
    case 23: return K::kF11;
    case 24: return K::kF12;
  }
  // F13..F20 of the Linux console and rxvt are Shift+F3..Shift+F10.
  switch (n) {
    case 25: extra = K::kShift; return K::kF3;
    case 26: extra = K::kShift; return K::kF4;
    case 28: extra = K::kShift; return K::kF5;
    case 29: extra = K::kShift; return K::kF6;
    case 31: extra = K::kShift; return K::kF7;
    case 32: extra = K::kShift; return K::kF8;
    case 33: extra = K::kShift; return K::kF9;
    case 34: extra = K::kShift; return K::kF10;
  }
  return K::kNone;
}

// Keys named by a final letter, common to CSI and SS3 forms.
int LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A': return K::kUp;
    case 'B': return K::kDown;
    case 'C': return K::kRight;
    case 'D': return K::kLeft;
    case 'H': return K::kHome;
    case 'F': return K::kEnd;
    case 'E': return K::kPadBegin;
    case 'P': return K::kF1;
    case 'Q': return K::kF2;
    case 'R': return K::kF3;
    case 'S': return K::kF4;
  }
  return K::kNone;
}

// The kitty keyboard protocol's keypad codes 57399..57427.
constexpr int kKittyPad[] = {
    K::kPad0,    K::kPad1,     K::kPad2,    K::kPad3,     K::kPad4,     K::kPad5,   K::kPad6,
    K::kPad7,    K::kPad8,     K::kPad9,    K::kPadDot,   K::kPadSlash, K::kPadStar, K::kPadMinus,
    K::kPadPlus, K::kPadEnter, K::kNone /* = */, K::kNone /* separator */, K::kPadLeft, K::kPadRight,
    K::kPadUp,   K::kPadDown,  K::kPadPgUp, K::kPadPgDn,  K::kPadHome,  K::kPadEnd, K::kPadIns,
    K::kPadDel,  K::kPadBegin,
};
constexpr long kKittyPadFirst = 57399;

// Longest CSI we wait for; anything longer is garbage.
constexpr size_t kMaxSequence = 64;

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, int key, unsigned modifiers) {
  // Only escape sequences: single bytes have one meaning on every terminal.
  if (bytes.size() < 2 || bytes[0] != kEscape || key == kNone) return;
  table_[std::string(bytes)] = Sequence{key, modifiers};
}

void KeyDecoder::Emit(int key, unsigned modifiers, std::vector<Event>& out) {
  const uint16_t word = pc::KeyWord(key, modifiers);
  if (word != 0) out.push_back(Event::Key(word));
}

void KeyDecoder::EmitChar(char32_t code_point, unsigned modifiers, std::vector<Event>& out) {
  if (code_point < 0x20 || code_point == 0x7F) {
    int key;
    unsigned control_modifiers;
    ControlKey(static_cast<uint8_t>(code_point), key, control_modifiers);
    Emit(key, modifiers | control_modifiers, out);
    return;
  }
  if (code_point < 0x80) {
    int key;
    bool shifted;
    if (FindMainKey(code_point, key, shifted)) Emit(key, modifiers | (shifted ? kShift : 0u), out);
    return;
  }
  // A typed character beyond ASCII: its code page 437 code, no scan code.
  const int byte = UnicodeToCp437(code_point);
  out.push_back(Event::Key(byte > 0 ? static_cast<uint16_t>(byte) : pc::kNotInCodePage));
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<Event>& out) {
  pending_.append(bytes);
  std::string_view in(pending_);
  size_t pos = 0;
  while (pos < in.size()) {
    size_t used = 0;
    if (DecodeOne(in.substr(pos), used, out, false) == Result::kNeedMore) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Timeout(std::vector<Event>& out) {
  std::string_view in(pending_);
  size_t pos = 0;
  while (pos < in.size()) {
    size_t used = 0;
    DecodeOne(in.substr(pos), used, out, true);
    pos += used;
  }
  pending_.clear();
}

namespace {

void AppendKeys(const std::vector<Event>& events, std::vector<uint16_t>& out) {
  for (const Event& e : events)
    if (e.IsKey()) out.push_back(e.key);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<uint16_t>& out) {
  std::vector<Event> events;
  Feed(bytes, events);
  AppendKeys(events, out);
}

void KeyDecoder::Timeout(std::vector<uint16_t>& out) {
  std::vector<Event> events;
  Timeout(events);
  AppendKeys(events, out);
}

KeyDecoder::Result KeyDecoder::DecodeOne(std::string_view in, size_t& used, std::vector<Event>& out,
                                         bool at_timeout) {
  const uint8_t b = static_cast<uint8_t>(in[0]);
  if (discard_ != kDiscardNone) {
    // The rest of an overlong sequence, by the same grammar.
    used = 1;
    if (b >= 0x30 && b <= 0x3F && discard_ != kDiscardCsiIntermediates) return Result::kDone;
    if (b >= 0x20 && b <= 0x2F && discard_ != kDiscardSs3Params) {
      discard_ = kDiscardCsiIntermediates;
      return Result::kDone;
    }
    const bool final_byte = b >= 0x40 && b <= 0x7E;
    discard_ = kDiscardNone;
    if (final_byte) return Result::kDone;
    // Any other byte ends the sequence and stands for itself.
  }
  if (b == 0x1B) return DecodeEscape(in, used, out, at_timeout);
  used = 1;
  if (b < 0x80) {
    if (b == 0x0A) {
      Emit('j', kCtrl, out);  // Ctrl+J: the terminal sends LF for it
    } else {
      EmitChar(b, 0, out);
    }
    return Result::kDone;
  }
  // UTF-8.
  size_t length;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, cp = b & 0x07;
  } else {
    return Result::kDone;  // not a lead byte: dropped
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= in.size()) {
      if (at_timeout) {
        used = in.size();
        return Result::kDone;
      }
      return Result::kNeedMore;
    }
    const uint8_t c = static_cast<uint8_t>(in[i]);
    // The second byte's range also rules out overlong forms and surrogates.
    uint8_t low = 0x80, high = 0xBF;
    if (i == 1) {
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    if (c < low || c > high) {
      used = i;  // the broken character is dropped, decoding goes on at c
      return Result::kDone;
    }
    cp = cp << 6 | (c & 0x3F);
  }
  used = length;
  EmitChar(cp, 0, out);
  return Result::kDone;
}

KeyDecoder::Result KeyDecoder::DecodeEscape(std::string_view in, size_t& used, std::vector<Event>& out,
                                            bool at_timeout) {
  // Sequences of the terminal's description first.
  if (!table_.empty() && in.size() >= 2) {
    const Sequence* best = nullptr;
    size_t best_length = 0;
    bool longer_possible = false;
    for (auto it = table_.lower_bound(in.substr(0, 2)); it != table_.end(); ++it) {
      const std::string& s = it->first;
      if (s.compare(0, 2, in.substr(0, 2)) != 0) break;
      if (in.substr(0, s.size()) == s) {
        if (s.size() > best_length) best = &it->second, best_length = s.size();
      } else if (s.size() > in.size() && s.compare(0, in.size(), in) == 0) {
        longer_possible = true;
      }
    }
    if (longer_possible && !at_timeout) return Result::kNeedMore;
    if (best) {
      used = best_length;
      Emit(best->key, best->modifiers, out);
      return Result::kDone;
    }
  }

  if (in.size() < 2) {
    if (!at_timeout) return Result::kNeedMore;
    used = 1;
    Emit(kEsc, 0, out);
    return Result::kDone;
  }

  const char second = in[1];
  if (second == '[' || second == 'O') {
    return DecodeIntroduced(in, 0, used, out, at_timeout);
  }
  if (second == kEscape) {
    // ESC ESC [ / ESC ESC O: Alt with a sequence (tmux sends M-KP+ so);
    // otherwise the first ESC was the Esc key.
    if (in.size() >= 3 && (in[2] == '[' || in[2] == 'O')) {
      size_t inner = 0;
      const Result r = DecodeIntroduced(in.substr(1), kAlt, inner, out, at_timeout);
      if (r == Result::kNeedMore) return r;
      used = 1 + inner;
      return r;
    }
    if (in.size() < 3 && !at_timeout) return Result::kNeedMore;
    used = 1;
    Emit(kEsc, 0, out);
    return Result::kDone;
  }

  // ESC and a key: Alt with that key.
  const uint8_t b = static_cast<uint8_t>(second);
  if (b < 0x80) {
    used = 2;
    if (b == 0x0A) {
      Emit('j', kCtrl | kAlt, out);
    } else {
      EmitChar(b, kAlt, out);
    }
    return Result::kDone;
  }
  // A non-ASCII character with Alt: there is no scan code to report, so the
  // character itself counts.
  size_t inner = 0;
  const Result r = DecodeOne(in.substr(1), inner, out, at_timeout);
  if (r == Result::kNeedMore) return r;
  used = 1 + inner;
  return r;
}

KeyDecoder::Result KeyDecoder::DecodeIntroduced(std::string_view in, unsigned extra, size_t& used,
                                                std::vector<Event>& out, bool at_timeout) {
  const bool csi = in[1] == '[';
  // Linux console F1-F5: ESC [ [ A..E.
  if (csi && in.size() >= 3 && in[2] == '[') {
    if (in.size() < 4) {
      if (!at_timeout) return Result::kNeedMore;
      used = in.size();
      return Result::kDone;
    }
    used = 4;
    if (in[3] >= 'A' && in[3] <= 'E') Emit(kF1 + (in[3] - 'A'), extra, out);
    return Result::kDone;
  }
  // Parameter bytes, then (CSI only) intermediate bytes, then the final.
  auto is_param = [](uint8_t c) { return c >= 0x30 && c <= 0x3F; };
  auto is_intermediate = [](uint8_t c) { return c >= 0x20 && c <= 0x2F; };
  size_t i = 2;
  size_t params_end = 0;  // 0 while still in the parameters
  char intermediate = 0;
  for (;; ++i) {
    if (i > kMaxSequence) {
      // Too long: what came so far is dropped, the rest of the sequence is
      // discarded as it arrives, so that the result does not depend on how
      // the bytes were cut into reads.
      used = i;
      discard_ = !csi ? kDiscardSs3Params : params_end == 0 ? kDiscardCsiParams : kDiscardCsiIntermediates;
      return Result::kDone;
    }
    if (i >= in.size()) {
      if (!at_timeout) return Result::kNeedMore;
      used = in.size();
      // ESC [ or ESC O alone: Alt+[ or Alt+O.
      if (in.size() == 2) EmitChar(static_cast<uint8_t>(in[1]), kAlt | extra, out);
      return Result::kDone;
    }
    const uint8_t c = static_cast<uint8_t>(in[i]);
    if (params_end == 0 && is_param(c)) continue;
    if (params_end == 0) params_end = i;
    if (csi && is_intermediate(c)) {
      intermediate = static_cast<char>(c);
      continue;
    }
    break;
  }
  const uint8_t final_byte = static_cast<uint8_t>(in[i]);
  if (final_byte < 0x40 || final_byte > 0x7E) {
    // Broken sequence: dropped up to the byte that broke it.
    used = i;
    return Result::kDone;
  }
  used = i + 1;
  const std::string_view params = in.substr(2, params_end - 2);
  if (csi) {
    DecodeCsi(params, intermediate, static_cast<char>(final_byte), out, extra);
  } else {
    DecodeSs3(params, static_cast<char>(final_byte), out, extra);
  }
  return Result::kDone;
}

void KeyDecoder::DecodeCsi(std::string_view params, char intermediate, char final_byte,
                           std::vector<Event>& out, unsigned extra) {
  if (!params.empty() && params[0] == '<' && intermediate == 0 && (final_byte == 'M' || final_byte == 'm')) {
    DecodeSgrMouse(params.substr(1), final_byte, out);
    return;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) {
    // Private answers of the terminal, not keys.
    if (params[0] == '?' && final_byte == 'u') kitty_answered_ = true;
    if (params[0] == '?' && final_byte == 'c') attributes_answered_ = true;
    return;
  }
  if (intermediate != 0) return;
  long event;
  const std::array<long, 4> f = Fields(params, event);
  if (event == 3) return;  // a key release
  unsigned modifiers = ModifiersOf(f[1]) | extra;
  switch (final_byte) {
    case '~': {
      if (f[0] == 27) {  // xterm's modifyOtherKeys: CSI 27 ; mods ; code ~
        if (f[2] >= 0) EmitChar(static_cast<char32_t>(f[2]), modifiers, out);
        return;
      }
      unsigned shift;
      const int key = TildeKey(f[0], shift);
      if (key != kNone) Emit(key, modifiers | shift, out);
      return;
    }
    case '^':  // rxvt: Ctrl
    case '@': {  // rxvt: Ctrl+Shift
      unsigned shift;
      const int key = TildeKey(f[0], shift);
      if (key != kNone) Emit(key, modifiers | shift | kCtrl | (final_byte == '@' ? kShift : 0u), out);
      return;
    }
    case 'u': {
      const long code = f[0];
      if (code < 0) return;
      if (code >= kKittyPadFirst && code < kKittyPadFirst + static_cast<long>(std::size(kKittyPad))) {
        const int key = kKittyPad[code - kKittyPadFirst];
        if (key != kNone) Emit(key, modifiers, out);
        return;
      }
      if (code >= 0xE000 && code <= 0xF8FF) return;  // other functional keys, locks, modifiers
      EmitChar(static_cast<char32_t>(code), modifiers, out);
      return;
    }
    case 'Z':
      Emit(kTab, modifiers | kShift, out);
      return;
    default: {
      const int key = LetterKey(final_byte);
      if (key != kNone) Emit(key, modifiers, out);
      return;
    }
  }
}

bool KeyDecoder::DecodeSgrMouse(std::string_view params, char final_byte, std::vector<Event>& out) {
  // Exactly three decimal numbers; a report is never longer than that, so
  // anything else is not one and is dropped.
  long f[3] = {0, 0, 0};
  size_t field = 0;
  bool digits = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      f[field] = f[field] * 10 + (c - '0');
      if (f[field] > 0xFFFF) return false;
      digits = true;
    } else if (c == ';' && digits && field < 2) {
      ++field;
      digits = false;
    } else {
      return false;
    }
  }
  if (field != 2 || !digits || f[1] < 1 || f[2] < 1) return false;
  const long b = f[0];
  unsigned modifiers = 0;
  if (b & 4) modifiers |= kShift;
  if (b & 8) modifiers |= kAlt;  // Meta
  if (b & 16) modifiers |= kCtrl;
  using Button = Event::Button;
  using Action = Event::Action;
  const long low = b & 3;
  Button button;
  Action action;
  if (b & 64) {
    if (b & 128) return false;  // no wheel beyond the fourth direction
    constexpr Button kWheels[] = {Button::kWheelUp, Button::kWheelDown, Button::kWheelLeft, Button::kWheelRight};
    button = kWheels[low];
    action = Action::kWheel;
  } else {
    constexpr Button kButtons[] = {Button::kLeft, Button::kMiddle, Button::kRight, Button::kNone};
    button = (b & 128) ? Button::kOther : kButtons[low];
    const bool motion = (b & 32) != 0;
    if (final_byte == 'm') {
      action = Action::kRelease;
    } else if (motion) {
      action = button == Button::kNone ? Action::kMove : Action::kDrag;
    } else {
      // Button code 3 without motion is the older protocols' release.
      action = button == Button::kNone ? Action::kRelease : Action::kPress;
    }
  }
  if (action == Action::kWheel && final_byte == 'm') return false;
  out.push_back(Event::Mouse(button, action, static_cast<int>(f[1] - 1), static_cast<int>(f[2] - 1), modifiers));
  return true;
}

void KeyDecoder::DecodeSs3(std::string_view params, char final_byte, std::vector<Event>& out,
                           unsigned extra) {
  // Old forms put the modifier right after O (ESC O 2 P) or as 1;m.
  long event;
  std::array<long, 4> f = Fields(params, event);
  const long m = f[1] >= 0 ? f[1] : f[0];
  const unsigned modifiers = ModifiersOf(m) | extra;
  int key = kNone;
  if (final_byte >= 'p' && final_byte <= 'y') {
    key = kPad0 + (final_byte - 'p');
  } else {
    switch (final_byte) {
      case 'M': key = kPadEnter; break;
      case 'j': key = kPadStar; break;
      case 'k': key = kPadPlus; break;
      case 'l': key = kPadPlus; break;  // keypad comma of a VT keypad; the Linux console's keypad +
      case 'm': key = kPadMinus; break;
      case 'n': key = kPadDot; break;
      case 'o': key = kPadSlash; break;
      case 'I': key = kTab; break;
      default: key = LetterKey(final_byte); break;
    }
    if (linux_console_) {
      switch (final_byte) {
        case 'P': key = kNone; break;  // NumLock
        case 'Q': key = kPadSlash; break;
        case 'R': key = kPadStar; break;
        case 'S': key = kPadMinus; break;
      }
    }
  }
  if (key != kNone) Emit(key, modifiers, out);
}

}  // namespace terevox
