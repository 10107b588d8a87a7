#include "platform/render_rich.h"

#include <cwchar>

#include "base/cp437.h"

namespace terevox {

namespace {

// The terminal's colour number of a text colour (ANSI has red in bit 0, the
// text attributes blue).
int Ansi(int text_colour) {
  return ((text_colour & 1) << 2) | (text_colour & 2) | ((text_colour & 4) >> 2) | (text_colour & 8);
}

}  // namespace

void RichRenderer::AppendColours(std::string& out, Colour fore, Colour back, bool blink) const {
  // One sequence that first resets, so nothing of the cell before carries on.
  out += blink ? "\x1b[0;5" : "\x1b[0";
  if (depth_ == 8) {
    // The text colours as curses shows them with 8 colours.
    if (fore.palette & 8) out += ";1";
    out += ";3" + std::to_string(fore.palette & 7) + ";4" + std::to_string(back.palette & 7) + "m";
    return;
  }
  for (const auto& [code, c] : {std::pair{"38", fore}, std::pair{"48", back}}) {
    out += ';';
    out += code;
    if (c.palette >= 0) {
      out += ";5;" + std::to_string(c.palette);
    } else if (depth_ == 24) {
      out += ";2;" + std::to_string(c.rgb.r) + ";" + std::to_string(c.rgb.g) + ";" + std::to_string(c.rgb.b);
    } else {
      out += ";5;" + std::to_string(Nearest256(c.rgb));
    }
  }
  out += 'm';
}

std::string RichRenderer::Frame(const Video& video, bool full, int rows, int cols, std::string_view reset) {
  const uint8_t* page = video.Page(kRichPage);
  std::string out;
  int at_row = -1, at_col = -1;  // where the terminal's cursor is, when known
  bool have_colours = false;
  Colour last_fore, last_back;
  bool last_blink = false;
  for (int r = 0; r < rows && r < kRows; ++r) {
    for (int c = 0; c < cols && c < kColumns; ++c) {
      const int cell = r * kColumns + c;
      const Shown want{page[cell * 2], page[cell * 2 + 1], video.rich[cell]};
      if (!full && valid_ && shown_[cell] == want) continue;
      shown_[cell] = want;
      if (r != at_row || c != at_col) out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
      // A plain cell in the terminal's own text colours, as on every page;
      // with 8 colours every cell.
      const bool rgb = want.rgb.set && depth_ > 16;
      const Colour fore = rgb ? Colour{want.rgb.fore} : Colour{{}, Ansi(want.attribute & 15)};
      const Colour back = rgb ? Colour{want.rgb.back} : Colour{{}, Ansi((want.attribute >> 4) & 7)};
      const bool blink = !rgb && (want.attribute & 0x80) != 0;
      if (!have_colours || fore != last_fore || back != last_back || blink != last_blink) {
        AppendColours(out, fore, back, blink);
        have_colours = true;
        last_fore = fore, last_back = back, last_blink = blink;
      }
      const char32_t glyph = want.character == 0 ? U' ' : Cp437ToUnicode(want.character);
      if (glyph < 0x80) {
        out += static_cast<char>(glyph);
      } else if (wcwidth(static_cast<wchar_t>(glyph)) == 1) {
        out += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&want.character), 1));
      } else {
        out += '?';
      }
      at_row = r;
      at_col = c + 1;
    }
  }
  valid_ = true;
  if (!out.empty()) out += reset;
  return out;
}

}  // namespace terevox
