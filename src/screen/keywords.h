// The key words of the enhanced PC keyboard (scan code * 256 + character
// code) for every key and modifier: the one table from which both the
// toolkit's named key words and the terminal's key decoder take their values.
#pragma once

#include <cstdint>

namespace terevox::pc {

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

// A key of the main block other than a letter: its unshifted and shifted
// character, scan code, the Ctrl and Alt key words (0: the BIOS reports
// nothing).
struct MainKey {
  char lower, upper;
  uint8_t scan;
  uint16_t ctrl, alt;
};
inline constexpr MainKey kMainKeys[] = {
    {'1', '!', 0x02, 0, 0x7800},       {'2', '@', 0x03, 0x0300, 0x7900}, {'3', '#', 0x04, 0, 0x7A00},
    {'4', '$', 0x05, 0, 0x7B00},       {'5', '%', 0x06, 0, 0x7C00},      {'6', '^', 0x07, 0x071E, 0x7D00},
    {'7', '&', 0x08, 0, 0x7E00},       {'8', '*', 0x09, 0, 0x7F00},      {'9', '(', 0x0A, 0, 0x8000},
    {'0', ')', 0x0B, 0, 0x8100},       {'-', '_', 0x0C, 0x0C1F, 0x8200}, {'=', '+', 0x0D, 0, 0x8300},
    {'[', '{', 0x1A, 0x1A1B, 0x1A00},  {']', '}', 0x1B, 0x1B1D, 0x1B00}, {';', ':', 0x27, 0, 0x2700},
    {'\'', '"', 0x28, 0, 0x2800},      {'`', '~', 0x29, 0, 0x2900},      {'\\', '|', 0x2B, 0x2B1C, 0x2B00},
    {',', '<', 0x33, 0, 0x3300},       {'.', '>', 0x34, 0, 0x3400},      {'/', '?', 0x35, 0, 0x3500},
    {' ', ' ', 0x39, 0x3920, 0x3920},
};

// Scan codes of the letters a..z on the US layout.
inline constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Key words of the named keys: plain, Shift, Ctrl, Alt.
struct KeyRow {
  uint16_t plain, shift, ctrl, alt;
};
inline constexpr int kFirstNamed = kEnter;
inline constexpr KeyRow kNamedKeys[kKeyLimit - kFirstNamed] = {
    /* Enter */ {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    /* Backspace */ {0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    /* Tab */ {0x0F09, 0x0F00, 0x9400, 0xA500},
    /* Esc */ {0x011B, 0x011B, 0x011B, 0x0100},
    /* F1..F10 */
    {0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},
    /* F11, F12 */
    {0x8500, 0x8700, 0x8900, 0x8B00},
    {0x8600, 0x8800, 0x8A00, 0x8C00},
    /* grey block: Up Down Left Right Home End PgUp PgDn Ins Del */
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {0x50E0, 0x50E0, 0x91E0, 0xA000},
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {0x47E0, 0x47E0, 0x77E0, 0x9700},
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x49E0, 0x49E0, 0x84E0, 0x9900},
    {0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x52E0, 0x52E0, 0x92E0, 0xA200},
    {0x53E0, 0x53E0, 0x93E0, 0xA300},
    /* keypad, NumLock off: Up Down Left Right Home End PgUp PgDn Ins Del 5 */
    {0x4800, 0x4838, 0x8D00, 0},
    {0x5000, 0x5032, 0x9100, 0},
    {0x4B00, 0x4B34, 0x7300, 0},
    {0x4D00, 0x4D36, 0x7400, 0},
    {0x4700, 0x4737, 0x7700, 0},
    {0x4F00, 0x4F31, 0x7500, 0},
    {0x4900, 0x4939, 0x8400, 0},
    {0x5100, 0x5133, 0x7600, 0},
    {0x5200, 0x5230, 0x9200, 0},
    {0x5300, 0x532E, 0x9300, 0},
    {0x4C00, 0x4C35, 0x8F00, 0},
    /* keypad, NumLock on: 0..9 . (Alt with a digit composes a code: none) */
    {0x5230, 0x5200, 0x9200, 0},
    {0x4F31, 0x4F00, 0x7500, 0},
    {0x5032, 0x5000, 0x9100, 0},
    {0x5133, 0x5100, 0x7600, 0},
    {0x4B34, 0x4B00, 0x7300, 0},
    {0x4C35, 0x4C00, 0x8F00, 0},
    {0x4D36, 0x4D00, 0x7400, 0},
    {0x4737, 0x4700, 0x7700, 0},
    {0x4838, 0x4800, 0x8D00, 0},
    {0x4939, 0x4900, 0x8400, 0},
    {0x532E, 0x5300, 0x9300, 0},
    /* keypad + - * / Enter */
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {0x372A, 0x372A, 0x9600, 0x3700},
    {0xE02F, 0xE02F, 0x9500, 0xA400},
    {0xE00D, 0xE00D, 0xE00A, 0xA600},
};

// The key word of a key with modifiers, or 0 when the keyboard BIOS reports
// nothing for that combination. Alt wins over Ctrl, Ctrl over Shift.
constexpr uint16_t KeyWord(int key, unsigned modifiers = 0) {
  if (key >= 'a' && key <= 'z') {
    const uint16_t scan = static_cast<uint16_t>(kLetterScan[key - 'a'] << 8);
    if (modifiers & kAlt) return scan;
    if (modifiers & kCtrl) return static_cast<uint16_t>(scan | (key - 'a' + 1));
    return static_cast<uint16_t>(scan | ((modifiers & kShift) ? key - 'a' + 'A' : key));
  }
  if (key > 0 && key < 128) {
    for (const MainKey& m : kMainKeys) {
      if (m.lower != key) continue;
      if (modifiers & kAlt) return m.alt;
      if (modifiers & kCtrl) return m.ctrl;
      return static_cast<uint16_t>(m.scan << 8 | static_cast<uint8_t>((modifiers & kShift) ? m.upper : m.lower));
    }
    return 0;
  }
  if (key < kFirstNamed || key >= kKeyLimit) return 0;
  const KeyRow& r = kNamedKeys[key - kFirstNamed];
  if (modifiers & kAlt) return r.alt;
  if (modifiers & kCtrl) return r.ctrl;
  if (modifiers & kShift) return r.shift;
  return r.plain;
}

// A typed character that code page 437 lacks. No key word of the BIOS has
// scan code FFh, and character code 0 keeps it out of every field as it is;
// a line editor refuses it with the bell, so that a name is never opened
// with the character silently left out.
inline constexpr uint16_t kNotInCodePage = 0xFF00;

// The scan code (high byte) of a key's key words.
constexpr uint8_t ScanCode(int key) { return static_cast<uint8_t>(KeyWord(key) >> 8); }

}  // namespace terevox::pc
