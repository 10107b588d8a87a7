#include "platform/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/colour_depth.h"
#include "base/cp437.h"
#include "platform/signals.h"

// ncurses last: its headers define short names (lines, columns, ...).
#include "platform/curses_calls.h"

namespace terevox {

namespace {

// Curses colour of a VGA colour 0-7 (VGA has blue in bit 0, curses red).
short CursesColour(int vga) { return static_cast<short>(((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2)); }

// Short, so that even a narrow window shows it whole.
// With 8 colours: the pair of black on black, in brown on brown's place.
constexpr short kBlackOnBlack = 6 * 8 + 6;

constexpr char kTooSmall[] = "Please make the window at least 80 x 24.";

}  // namespace

void TerminalRenderer::SetUpColours(bool truecolour) {
  const CursesCalls& nc = Curses();
  colours_ = Colours::kNone;
  rich_.SetDepth(16);
  if (!nc.has_colors() || nc.start_color() != OK) return;
  if (*nc.COLORS >= 16 && *nc.COLOR_PAIRS >= 129) {
    colours_ = Colours::k16;
    // A direct-colour terminal numbers its colours past the first 8 by
    // their 24-bit value: the bright ones are given so.
    const bool direct = *nc.COLORS > 256;
    for (int back = 0; back < 8; ++back)
      for (int fore = 0; fore < 16; ++fore) {
        const int pair = 1 + back * 16 + fore;
        if (direct && fore >= 8) {
          const Rgb c = TextColours()[fore];
          nc.init_extended_pair(pair, c.r << 16 | c.g << 8 | c.b, CursesColour(back));
        } else {
          nc.init_pair(static_cast<short>(pair), static_cast<short>(CursesColour(fore & 7) + (fore & 8)),
                       CursesColour(back));
        }
      }
  } else if (*nc.COLORS >= 8 && *nc.COLOR_PAIRS >= 64) {
    colours_ = Colours::k8;
    // Pair 0 keeps the terminal's own colours, so 63 pairs are left for the
    // 64 combinations. Black on black (which dark grey, bold black, needs)
    // takes the place of brown on brown: the program never shows it, and
    // it looks blank anyway.
    for (int back = 0; back < 8; ++back)
      for (int fore = 0; fore < 8; ++fore) {
        const int pair = back * 8 + fore;
        if (pair == kBlackOnBlack) {
          nc.init_pair(static_cast<short>(pair), COLOR_BLACK, COLOR_BLACK);
        } else if (pair != 0) {
          nc.init_pair(static_cast<short>(pair), CursesColour(fore), CursesColour(back));
        }
      }
  }
  if (colours_ == Colours::kNone) return;
  // The one probe, which --preview=- takes too.
  const TerminalDepth depth = DepthOf({true, *nc.COLORS, *nc.COLOR_PAIRS, truecolour}, std::getenv("COLORTERM"));
  rich_.SetDepth(depth == TerminalDepth::k24Bit ? 24
                 : depth == TerminalDepth::k256  ? 256
                 : colours_ == Colours::k8       ? 8
                                                 : 16);
  // Curses ends every update in plain attributes and the colours of pair 0,
  // and takes the terminal to be in them; a page 3 frame ends there too.
  short fore = 0, back = 0;
  nc.pair_content(0, &fore, &back);
  rich_reset_ = "\x1b[0m\x1b[39;49m";
  if (fore >= 0 && fore < 8) rich_reset_ += "\x1b[3" + std::to_string(fore) + "m";
  if (back >= 0 && back < 8) rich_reset_ += "\x1b[4" + std::to_string(back) + "m";
}

TerminalRenderer::Look TerminalRenderer::LookOf(uint8_t attribute) const {
  const int fore = attribute & 15, back = (attribute >> 4) & 7;
  Look look{(attribute & 0x80) ? A_BLINK : A_NORMAL, 0, false};
  switch (colours_) {
    case Colours::k16:
      look.pair = static_cast<short>(1 + back * 16 + fore);
      break;
    case Colours::k8:
      // The bright foregrounds as bold: dark grey stays apart from black,
      // white from light grey.
      if (back == 0 && (fore & 7) == 0) {
        look.pair = kBlackOnBlack;
      } else if (back == 6 && (fore & 7) == 6) {
        // Brown's place holds black on black: yellow on brown as white on
        // brown, brown on brown blank.
        look.pair = 6 * 8 + 7;
        look.blank = fore < 8;
      } else {
        look.pair = static_cast<short>(back * 8 + (fore & 7));
      }
      if (fore & 8) look.attrs |= A_BOLD;
      break;
    case Colours::kNone:
      if (fore & 8) look.attrs |= A_BOLD;
      if (back != 0) look.attrs |= A_REVERSE;
      break;
  }
  return look;
}

void TerminalRenderer::Forget() {
  shown_valid_ = false;
  on_rich_page_ = false;
  rich_.Forget();
  shown_cursor_ = kCursorUnknown;
}

void TerminalRenderer::ShowCursor(const Video& video, bool force) {
  const CursesCalls& nc = Curses();
  int where = kCursorHidden;
  if (video.CursorVisible()) {
    const CursorPosition c = video.cursor[Video::ValidPage(video.active_page) ? video.active_page : 0];
    if (c.left >= 0 && c.left < kColumns && c.left < *nc.COLS && c.top >= 0 && c.top < kRows && c.top < *nc.LINES)
      where = c.top * kColumns + c.left;
  }
  if (where >= 0) nc.wmove(*nc.stdscr, where / kColumns, where % kColumns);
  if (!force && where == shown_cursor_) return;
  if ((where < 0) != (shown_cursor_ < 0) || force || shown_cursor_ == kCursorUnknown) {
    if (where < 0) {
      nc.curs_set(0);
    } else {
      // curs_set only sends what it thinks has changed; after a stop the
      // terminal's state is unknown.
      if (force) nc.curs_set(0);
      nc.curs_set(1);
      if (!cursor_style_.empty()) {
        nc.wnoutrefresh(*nc.stdscr);
        nc.doupdate();
        WriteAll(kTerminalFd, cursor_style_);
      }
    }
  }
  shown_cursor_ = where;
}

void TerminalRenderer::DrawRich(const Video& video, bool full) {
  const CursesCalls& nc = Curses();
  if (full || !on_rich_page_) {
    // Under the page a blank terminal that curses knows to be blank.
    nc.werase(*nc.stdscr);
    nc.clearok(*nc.curscr, TRUE);
    nc.wnoutrefresh(*nc.stdscr);
    nc.doupdate();
    on_rich_page_ = true;
    full = true;
  }
  shown_valid_ = false;
  // Curses has sent all it had (doupdate flushes its buffer): the frame goes
  // out whole after it, and ends with the cursor back where curses left it,
  // so that curses' next output needs nothing of the frame. (Telling curses
  // instead with mvcur would go through the C library's stdout buffer, which
  // sends it later, cut in pieces, inside other frames or after the end.)
  std::string frame = rich_.Frame(video, full, *nc.LINES, *nc.COLS, rich_reset_);
  if (!frame.empty()) {
    frame +=
        "\x1b[" + std::to_string(nc.getcury(*nc.curscr) + 1) + ";" + std::to_string(nc.getcurx(*nc.curscr) + 1) + "H";
    WriteAll(kTerminalFd, frame);
  }
  ShowCursor(video, full);
  nc.wnoutrefresh(*nc.stdscr);
  nc.doupdate();
}

void TerminalRenderer::Draw(const Video& video, bool full) {
  const CursesCalls& nc = Curses();
  if (rich_.Takes(video)) {
    DrawRich(video, full);
    return;
  }
  if (on_rich_page_) {
    // What the terminal shows is not what curses thinks: all of it again.
    on_rich_page_ = false;
    nc.werase(*nc.stdscr);
    nc.clearok(*nc.curscr, TRUE);
    shown_valid_ = false;
    full = true;
  }
  const int page_number = Video::ValidPage(video.active_page) ? video.active_page : 0;
  const uint8_t* page = video.Page(page_number);
  const int rows = std::min(*nc.LINES, kRows);
  const int cols = std::min(*nc.COLS, kColumns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int at = (r * kColumns + c) * 2;
      if (!full && shown_valid_ && shown_[at] == page[at] && shown_[at + 1] == page[at + 1]) continue;
      const uint8_t ch = page[at];
      const uint8_t attribute = page[at + 1];
      wchar_t text[2] = {L' ', 0};
      if (ch != 0) {
        const wchar_t w = static_cast<wchar_t>(Cp437ToUnicode(ch));
        text[0] = wcwidth(w) == 1 ? w : L'?';
      }
      const Look look = LookOf(attribute);
      if (look.blank) text[0] = L' ';
      cchar_t cell;
      nc.setcchar(&cell, text, look.attrs, look.pair, nullptr);
      nc.mvwadd_wch(*nc.stdscr, r, c, &cell);
    }
  }
  std::memcpy(shown_.data(), page, kPageBytes);
  shown_valid_ = true;
  ShowCursor(video, full);
  nc.wnoutrefresh(*nc.stdscr);
  nc.doupdate();
}

void TerminalRenderer::Redraw(const Video& video) {
  const CursesCalls& nc = Curses();
  nc.werase(*nc.stdscr);
  nc.clearok(*nc.curscr, TRUE);
  shown_valid_ = false;
  Draw(video, true);
}

bool TerminalRenderer::Resize(int rows, int cols) {
  const CursesCalls& nc = Curses();
  nc.resize_term(rows, cols);
  shown_valid_ = false;
  return cols >= kColumns && rows >= kMinimumRows;
}

void TerminalRenderer::ShowTooSmall() {
  const CursesCalls& nc = Curses();
  on_rich_page_ = false;
  rich_.Forget();
  nc.werase(*nc.stdscr);
  nc.mvwaddnstr(*nc.stdscr, 0, 0, kTooSmall, std::min(*nc.COLS, static_cast<int>(sizeof kTooSmall - 1)));
  nc.curs_set(0);
  shown_cursor_ = kCursorHidden;
  nc.clearok(*nc.curscr, TRUE);
  nc.wnoutrefresh(*nc.stdscr);
  nc.doupdate();
}

}  // namespace terevox
