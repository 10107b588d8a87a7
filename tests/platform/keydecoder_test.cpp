// The key decoder: the bytes terminals send for key presses in, key words of
// the enhanced keyboard out.
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace terevox {
namespace {

using Words = std::vector<uint16_t>;

struct Case {
  const char* what;
  std::string bytes;
  Words words;
  // Feed then let the escape wait run out (a lone ESC, ESC O as Alt+O ...).
  bool timeout = false;
  bool linux_console = false;
};

std::string Hex(const Words& w) {
  std::string s;
  for (uint16_t v : w) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X ", v);
    s += b;
  }
  return s;
}

const std::string ESC = "\x1b";
const std::string CSI = "\x1b[";
const std::string SS3 = "\x1bO";

// Every key of the key-word table as xterm, tmux, the Linux console and the
// kitty protocol send it, and the rest of the keyboard.
const Case kCases[] = {
    // xterm (application cursor and keypad mode on)
    {"xterm F2", SS3 + "Q", {0x3C00}},
    {"xterm F3", SS3 + "R", {0x3D00}},
    {"xterm F4", SS3 + "S", {0x3E00}},
    {"xterm F1", SS3 + "P", {0x3B00}},
    {"xterm F5", CSI + "15~", {0x3F00}},
    {"xterm F6..F9", CSI + "17~" + CSI + "18~" + CSI + "19~" + CSI + "20~", {0x4000, 0x4100, 0x4200, 0x4300}},
    {"xterm F10", CSI + "21~", {0x4400}},
    {"xterm F11 F12", CSI + "23~" + CSI + "24~", {0x8500, 0x8600}},
    {"xterm Shift+F1", CSI + "1;2P", {0x5400}},
    {"xterm Ctrl+F2", CSI + "1;5Q", {0x5F00}},
    {"xterm Alt+F3", CSI + "1;3R", {0x6A00}},
    {"xterm Shift+F5 Ctrl+F10 Alt+F12", CSI + "15;2~" + CSI + "21;5~" + CSI + "24;3~", {0x5800, 0x6700, 0x8C00}},
    {"xterm grey Up Down (application)", SS3 + "A" + SS3 + "B", {0x48E0, 0x50E0}},
    {"xterm grey Up Down (normal)", CSI + "A" + CSI + "B", {0x48E0, 0x50E0}},
    {"xterm grey Right Left", CSI + "C" + SS3 + "D", {0x4DE0, 0x4BE0}},
    {"xterm Home End", CSI + "H" + SS3 + "F", {0x47E0, 0x4FE0}},
    {"xterm Ins Del PgUp PgDn", CSI + "2~" + CSI + "3~" + CSI + "5~" + CSI + "6~", {0x52E0, 0x53E0, 0x49E0, 0x51E0}},
    {"xterm Ctrl+Up Alt+Down Shift+Up", CSI + "1;5A" + CSI + "1;3B" + CSI + "1;2A", {0x8DE0, 0xA000, 0x48E0}},
    {"xterm Ctrl+Del Alt+PgDn", CSI + "3;5~" + CSI + "6;3~", {0x93E0, 0xA100}},
    {"xterm keypad + - * /", SS3 + "k" + SS3 + "m" + SS3 + "j" + SS3 + "o", {0x4E2B, 0x4A2D, 0x372A, 0xE02F}},
    {"xterm keypad Enter", SS3 + "M", {0xE00D}},
    {"xterm keypad digits and point", SS3 + "p" + SS3 + "u" + SS3 + "x" + SS3 + "n", {0x5230, 0x4C35, 0x4838, 0x532E}},
    {"xterm Alt+keypad + - (modifier after O)", SS3 + "3k" + SS3 + "3m", {0x4E00, 0x4A00}},
    {"xterm Shift+Tab", CSI + "Z", {0x0F00}},
    {"xterm modifyOtherKeys Ctrl+K Alt+M", CSI + "27;5;107~" + CSI + "27;3;109~", {0x250B, 0x3200}},
    {"Enter", "\r", {0x1C0D}},
    {"Backspace as DEL and as BS", "\x7f\x08", {0x0E08, 0x0E08}},
    {"Tab", "\t", {0x0F09}},
    {"Space", " ", {0x3920}},
    {"letters", "akK", {0x1E61, 0x256B, 0x254B}},
    {"Ctrl+A Ctrl+K Ctrl+J", "\x01\x0b\x0a", {0x1E01, 0x250B, 0x240A}},
    {"Ctrl+2 Ctrl+6 Ctrl+- Ctrl+\\ Ctrl+]", std::string("\0\x1e\x1f\x1c\x1d", 5), {0x0300, 0x071E, 0x0C1F, 0x2B1C, 0x1B1D}},
    {"digits and shifted digits", "10!)", {0x0231, 0x0B30, 0x0221, 0x0B29}},
    {"main-block plus and minus are not the keypad's", "+-=_", {0x0D2B, 0x0C2D, 0x0D3D, 0x0C5F}},
    {"punctuation", "[{;:'\"`~\\|,<.>/?", {0x1A5B, 0x1A7B, 0x273B, 0x273A, 0x2827, 0x2822, 0x2960, 0x297E,
                                            0x2B5C, 0x2B7C, 0x332C, 0x333C, 0x342E, 0x343E, 0x352F, 0x353F}},
    // Alt as an ESC prefix (xterm with metaSendsEscape, tmux, the Linux console)
    {"Alt+M T R O L K", ESC + "m" + ESC + "t" + ESC + "r" + ESC + "o" + ESC + "l" + ESC + "k",
     {0x3200, 0x1400, 0x1300, 0x1800, 0x2600, 0x2500}},
    {"Alt+Shift+M", ESC + "M", {0x3200}},
    {"Alt+1 Alt+0 Alt+- Alt+=", ESC + "1" + ESC + "0" + ESC + "-" + ESC + "=", {0x7800, 0x8100, 0x8200, 0x8300}},
    {"Alt+Enter Alt+Backspace Alt+Tab", ESC + "\r" + ESC + "\x7f" + ESC + "\t", {0x1C00, 0x0E00, 0xA500}},
    {"Alt+O alone (ESC O, then the wait)", SS3, {0x1800}, true},
    {"Alt+[ alone", CSI, {0x1A00}, true},
    {"Esc alone", ESC, {0x011B}, true},
    {"Esc twice", ESC + ESC, {0x011B, 0x011B}, true},
    // tmux 3.3 (tmux-256color)
    {"tmux Home End", CSI + "1~" + CSI + "4~", {0x47E0, 0x4FE0}},
    {"tmux M-KP+ M-KP-", ESC + SS3 + "k" + ESC + SS3 + "m", {0x4E00, 0x4A00}},
    {"tmux M-Up", CSI + "1;3A", {0x9800}},
    {"tmux M-Up as ESC prefix", ESC + SS3 + "A", {0x9800}},
    // Linux console
    {"Linux F1..F5", CSI + "[A" + CSI + "[B" + CSI + "[C" + CSI + "[D" + CSI + "[E",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}, false, true},
    {"Linux F10", CSI + "21~", {0x4400}, false, true},
    {"Linux Shift+F3 Shift+F10 (F13, F20)", CSI + "25~" + CSI + "34~", {0x5600, 0x5D00}, false, true},
    {"Linux keypad + - * / Enter", SS3 + "l" + SS3 + "S" + SS3 + "R" + SS3 + "Q" + SS3 + "M",
     {0x4E2B, 0x4A2D, 0x372A, 0xE02F, 0xE00D}, false, true},
    {"Linux Alt+keypad +", ESC + SS3 + "l", {0x4E00}, false, true},
    {"Linux grey Up Home", CSI + "A" + CSI + "1~", {0x48E0, 0x47E0}, false, true},
    // kitty keyboard protocol (disambiguate)
    {"kitty Esc", CSI + "27u", {0x011B}},
    {"kitty F2 F3 F4 F10", CSI + "Q" + CSI + "13~" + CSI + "S" + CSI + "21~", {0x3C00, 0x3D00, 0x3E00, 0x4400}},
    {"kitty Alt+M T R O L K", CSI + "109;3u" + CSI + "116;3u" + CSI + "114;3u" + CSI + "111;3u" + CSI + "108;3u" +
                                  CSI + "107;3u",
     {0x3200, 0x1400, 0x1300, 0x1800, 0x2600, 0x2500}},
    {"kitty Ctrl+K Ctrl+Shift+A", CSI + "107;5u" + CSI + "97;6u", {0x250B, 0x1E01}},
    {"kitty keypad Enter is not Enter", CSI + "57414u" + CSI + "13u", {0xE00D, 0x1C0D}},
    {"kitty keypad arrows are not the grey ones", CSI + "57419u" + CSI + "57420u" + CSI + "A" + CSI + "B",
     {0x4800, 0x5000, 0x48E0, 0x50E0}},
    {"kitty keypad + - and with Alt", CSI + "57413u" + CSI + "57412u" + CSI + "57413;3u" + CSI + "57412;3u",
     {0x4E2B, 0x4A2D, 0x4E00, 0x4A00}},
    {"kitty keypad digit 8 and point", CSI + "57407u" + CSI + "57409u", {0x4838, 0x532E}},
    {"kitty Backspace Tab Space", CSI + "127u" + CSI + "9u" + CSI + "32u", {0x0E08, 0x0F09, 0x3920}},
    {"kitty lock bits ignored", CSI + "109;67u" + CSI + "57413;129u", {0x3200, 0x4E2B}},
    {"kitty key release dropped", CSI + "97;1:3u" + "a", {0x1E61}},
    {"kitty lock and modifier keys dropped", CSI + "57358u" + CSI + "57441;2u" + "a", {0x1E61}},
    {"terminal answers are not keys", CSI + "?1u" + CSI + "?62;22c" + "a", {0x1E61}},
    // typed characters beyond ASCII: their code page 437 code
    {"UTF-8 e acute, u umlaut", "\xc3\xa9\xc3\xbc", {0x0082, 0x0081}},
    {"UTF-8 alpha, pound, block", "\xce\xb1\xc2\xa3\xe2\x96\x88", {0x00E0, 0x009C, 0x00DB}},
    {"UTF-8 without a code page 437 code is reported", "\xe2\x82\xac" "a", {0xFF00, 0x1E61}},
    {"UTF-8 emoji reported", "\xf0\x9f\x98\x80" "b", {0xFF00, 0x3062}},
    {"kitty non-ASCII code point", CSI + "233u", {0x0082}},
    {"Alt with a UTF-8 letter gives the letter", ESC + "\xc3\xa9", {0x0082}},
    // garbage: dropped, decoding goes on
    {"unknown CSI then F2", CSI + "99;99z" + SS3 + "Q", {0x3C00}},
    {"unknown SS3 then Enter", SS3 + "~" + "\r", {0x1C0D}},
    {"CSI with intermediate then a", CSI + "1 q" + "a", {0x1E61}},
    {"broken CSI (control byte inside) then Tab", CSI + "1;\x01" + "\t", {0x1E01, 0x0F09}},
    {"stray continuation and invalid bytes", "\x80\xbf\xff\xfe" "a", {0x1E61}},
    {"cut UTF-8 then a", "\xc3(" "a", {0x0A28, 0x1E61}},
    {"overlong UTF-8 and surrogate dropped", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80" "z", {0x2C7A}},
    {"overlong CSI dropped whole", CSI + std::string(100, '0') + "1~" + "k", {0x256B}},
    {"overlong CSI of intermediates ends at a parameter byte", CSI + std::string(70, '!') + "2'~",
     {0x0332, 0x2827, 0x297E}},
    {"overlong SS3 dropped whole", SS3 + std::string(80, '5') + "Q" + "\r", {0x1C0D}},
    {"cut UTF-8 at the wait is dropped", "\xe2\x96", {}, true},
    {"cut CSI at the wait is dropped", CSI + "1;5", {}, true},
};

std::vector<uint16_t> DecodeWhole(const Case& c) {
  KeyDecoder d;
  d.SetLinuxConsole(c.linux_console);
  Words out;
  d.Feed(c.bytes, out);
  if (c.timeout) d.Timeout(out);
  return out;
}

// Sequences split at every byte must give the same keys: a terminal's
// bytes may arrive in pieces.
std::vector<uint16_t> DecodeByteByByte(const Case& c) {
  KeyDecoder d;
  d.SetLinuxConsole(c.linux_console);
  Words out;
  for (char b : c.bytes) d.Feed(std::string_view(&b, 1), out);
  if (c.timeout) d.Timeout(out);
  return out;
}

TEST(KeyDecoder, SequencesGiveTheirKeyWords) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Hex(DecodeWhole(c)), Hex(c.words)) << c.what;
    EXPECT_EQ(Hex(DecodeByteByByte(c)), Hex(c.words)) << c.what << " (byte by byte)";
  }
}

TEST(KeyDecoder, EscBeforeAnotherEscapeSequence) {
  // Esc pressed, then F2 before the wait ran out: tmux sends both at once;
  // ESC ESC O Q is Alt+F2, which the BIOS reports as 6900h.
  KeyDecoder d;
  Words out;
  d.Feed("\x1b\x1bOQ", out);
  EXPECT_EQ(Hex(out), Hex({0x6900}));
  // A lone ESC followed by a plain key is Alt+key, but after the wait it is
  // Esc, and the next key stands alone.
  out.clear();
  d.Feed("\x1b", out);
  EXPECT_TRUE(d.Pending());
  d.Timeout(out);
  d.Feed("k", out);
  EXPECT_EQ(Hex(out), Hex({0x011B, 0x256B}));
  EXPECT_FALSE(d.Pending());
}

TEST(KeyDecoder, PartialSequenceWaitsAndClearDropsIt) {
  KeyDecoder d;
  Words out;
  d.Feed("\x1b[1;", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Pending());
  d.Feed("3A", out);
  EXPECT_EQ(Hex(out), Hex({0x9800}));
  out.clear();
  d.Feed("\x1b[2", out);
  d.Clear();
  d.Feed("~", out);  // the tail of a flushed sequence is a plain key
  EXPECT_EQ(Hex(out), Hex({0x297E}));
}

TEST(KeyDecoder, TerminalDescriptionSequencesTakePrecedence) {
  // rxvt's Shift+Ins ends in '$', which the built-in parser takes for an
  // intermediate byte; a terminal description can name it.
  KeyDecoder d;
  d.AddSequence("\x1b[2$", KeyDecoder::kIns, KeyDecoder::kShift);
  d.AddSequence("\x1b[11~", KeyDecoder::kF1);
  d.AddSequence("x", KeyDecoder::kF9);  // single bytes are never redefined
  Words out;
  for (char b : std::string("\x1b[2$\x1b[11~\x1b[2~x")) d.Feed(std::string_view(&b, 1), out);
  EXPECT_EQ(Hex(out), Hex({0x52E0, 0x3B00, 0x52E0, 0x2D78}));
  EXPECT_FALSE(d.Pending());
}

TEST(KeyDecoder, AnswersOfTheTerminalAreNoted) {
  KeyDecoder d;
  Words out;
  d.Feed("\x1b[?62;22c", out);
  EXPECT_TRUE(d.attributes_answered());
  EXPECT_FALSE(d.kitty_answered());
  d.Feed("\x1b[?0u", out);
  EXPECT_TRUE(d.kitty_answered());
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace terevox
