// How many colours a terminal shows, decided once for the full-screen
// preview and for --preview=-, so that both choose the same colours on one
// terminal. The full-screen program asks curses for the terminal's
// description; the command line, which uses no curses, reads the compiled
// description itself.
#pragma once

#include <cstdint>
#include <string>

namespace terevox {

// What a terminal's description says of its colours.
struct TerminalColours {
  bool has_colours = false;  // colours, pairs and a way to set them (curses' has_colors)
  int colours = -1;          // max_colors; -1 when not given
  int pairs = -1;            // max_pairs; -1 when not given
  bool direct = false;       // RGB or Tc, as a flag, a number or a string
};

enum class TerminalDepth : uint8_t { kNone, k16, k256, k24Bit };

// The one probe: none when the terminal cannot show the screen's 8 or 16
// colours in pairs (vt100, dumb); 24-bit when its description says so or
// `colorterm` (COLORTERM, may be null) is "truecolor" or "24bit"; else 256
// colours or 16.
TerminalDepth DepthOf(const TerminalColours& terminal, const char* colorterm);

// Reads the compiled description of terminal `name` where curses looks for
// it ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, the system's directories);
// false when there is none or it cannot be read.
bool ReadTerminalColours(const std::string& name, TerminalColours& out);

// Parses a compiled terminfo entry (either number width, with or without
// its extended part); false when `entry` is not one.
bool ParseTerminalColours(const std::string& entry, TerminalColours& out);

}  // namespace terevox
