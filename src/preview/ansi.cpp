/*
 * Turns rows of half cells into escape sequences and half-block characters, with colour codes in
 * the form the depth calls for.
 */
#include "preview/ansi.h"

namespace terevox::preview {

namespace {

// The ANSI colour number of a text colour (ANSI has red in bit 0, the text
// attributes blue).
int Ansi(int text_colour) { return ((text_colour & 1) << 2) | (text_colour & 2) | ((text_colour & 4) >> 2); }

void AppendColour(std::string& out, bool background, Rgb c, ColourDepth depth) {
  std::string code;
  switch (depth) {
    case ColourDepth::k24Bit:
      code = (background ? "48;2;" : "38;2;") + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
             std::to_string(c.b);
      break;
    case ColourDepth::k256:
      code = (background ? "48;5;" : "38;5;") + std::to_string(Nearest256(c));
      break;
    case ColourDepth::k16: {
      const int n = Nearest16(c);
      // Codes 30 to 37 and 40 to 47 are the plain colours; 60 more selects the bright ones. Text
      // colour 9 gives 90 + 4 = 94 as foreground and 104 as background.
      code = std::to_string((background ? 40 : 30) + ((n & 8) ? 60 : 0) + Ansi(n & 7));
      break;
    }
  }
  out += "\x1b[" + code + "m";
}

}  // namespace

std::string AnsiLines(const std::vector<HalfCell>& cells, int cols, int rows, ColourDepth depth) {
  std::string out;
  for (int r = 0; r < rows; ++r) {
    const HalfCell* line = cells.data() + static_cast<size_t>(r) * cols;
    for (int c = 0; c < cols; ++c) {
      // Column 0 sends both colours whatever they are, because the reset that ended the line
      // before dropped them.
      if (c == 0 || !(line[c].top == line[c - 1].top)) AppendColour(out, false, line[c].top, depth);
      if (c == 0 || !(line[c].bottom == line[c - 1].bottom)) AppendColour(out, true, line[c].bottom, depth);
      out += "\u2580";
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace terevox::preview
