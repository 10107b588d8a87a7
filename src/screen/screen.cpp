/*
 * Turns drawing calls into character and attribute bytes in an in-memory model of the text pages,
 * then hands that model to the Platform to be shown. Strings, frames, shadows, buttons and the
 * status bar all end in PutC, which does the clipping; the two block copies write page bytes
 * directly. Drawing alone shows nothing: ReadEvent, SetActivePage and Delay are what present the
 * model. Page 3 carries a second layer of 24-bit colours, which plain writes drop and PutRgb sets.
 * Font8x8 belongs before any drawing, because its success replaces the whole model with a fresh
 * one.
 */
#include "screen/screen.h"

#include <cstdio>
#include <cstring>


namespace terevox {

namespace {

// Frame characters: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
struct FrameStyle {
  int8_t winstile;
  uint8_t chars[6];
};
constexpr FrameStyle kFrameStyles[] = {
    {SingleBar, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}},
    {DoubleBar, {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}},
};

// Foreground of each frame cell, in the order: top-left, top edge, top-right,
// left edge, right edge, bottom-left, bottom edge, bottom-right.
enum { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };
// White on the top and left, dark grey on the bottom and right, as if lit from the top left.
// kSunken swaps the two colours entry by entry, which is what makes a button look pressed.
constexpr uint8_t kRaised[8] = {15, 15, 8, 15, 8, 15, 8, 8};
constexpr uint8_t kSunken[8] = {8, 8, 15, 8, 15, 8, 15, 15};

const uint8_t* StyleChars(int winstile) {
  for (const FrameStyle& s : kFrameStyles)
    if (s.winstile == winstile) return s.chars;
  return nullptr;
}

}  // namespace

// The extern declaration in screen.h gives this const array and its length external linkage;
// without it they would be local to this translation unit.
const char kNo8x8Message[] =
    "\n\rYour Computer does not support the 8x8 Mode!\n\r\0Program terminated.\n\r";
// Drops only the terminating zero. The text has a zero byte in its middle, so strlen would lose
// the second sentence.
const size_t kNo8x8MessageLength = sizeof kNo8x8Message - 1;

// Writes one character HowMany times from (left, top) and leaves the page's cursor at that start,
// not behind the run. Cells are counted linearly, so a run past column 79 goes on in the next row;
// ClearPage relies on this to fill a page with one call, while other callers must keep to the row
// themselves. A count of zero or less writes no cell but still moves the cursor.
void Screen::PutC(int left, int top, uint8_t Character, int Back, int Fore, int HowMany, int Page) {
  if (!Video::ValidPage(Page)) return;
  video_.cursor[Page] = {static_cast<int8_t>(left), static_cast<int8_t>(top)};
  const uint8_t attribute = Attribute(Back, Fore);
  long cell = static_cast<long>(top) * kColumns + left;
  uint8_t* page = video_.Page(Page);
  // Cells of the run that lie outside the page's 4000 cells are dropped, so
  // no write ever reaches another page or memory outside the window.
  if (cell < 0) {
    if (HowMany <= -cell) return;
    // Cuts off the part before the page: a run of 5 starting at cell -3 becomes 2 cells starting
    // at cell 0.
    HowMany += static_cast<int>(cell);
    cell = 0;
  }
  DropRich(Page, cell, HowMany);
  for (int n = 0; n < HowMany && cell < kPageCells; ++n, ++cell) {
    page[cell * 2] = Character;
    page[cell * 2 + 1] = attribute;
  }
}

// The cursor ends on the last character written, since each PutC sets it anew; an empty string
// leaves it where it was.
void Screen::PutString(int left, int top, const char* StringX, int Back, int Fore, int Page) {
  const size_t length = std::strlen(StringX);
  for (size_t n = 0; n < length; ++n)
    PutC(left + static_cast<int>(n), top, static_cast<uint8_t>(StringX[n]), Back, Fore, 1, Page);
}

// Recolours cells to dark grey on black and keeps their characters, so the text under a shadow
// stays readable. The column checks are needed here because PutC would carry a column outside the
// row into a neighbouring one.
void Screen::Shadow(int left, int top, int right, int bottom, int Page) {
  if (!Video::ValidPage(Page)) return;
  if (right >= kColumns) right = kColumns - 1;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (row < 0 || row >= kRows || col < 0) continue;
      const uint8_t ch = video_.Char(Page, col, row);
      PutC(col, row, ch, 0, 8, 1, Page);
    }
  }
}

// Draws the border and blanks the inside, so a window's text must be written after its frame. An
// unknown winstile draws no frame, though a shadow asked for by the caller is already on the page
// by then.
void Screen::DrawFrame(int left, int top, int right, int bottom, int winstile, const uint8_t colours[8],
                       int Back, int InteriorFore, int Page) {
  const uint8_t* c = StyleChars(winstile);
  if (c == nullptr) return;
  // Cells between the two side borders: the message box from column 25 to 54 has 28.
  const int inner = right - left - 1;
  PutC(left, top, c[0], Back, colours[kTopLeft], 1, Page);
  PutC(left + 1, top, c[4], Back, colours[kTop], inner, Page);
  PutC(right, top, c[1], Back, colours[kTopRight], 1, Page);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutC(left, row, c[5], Back, colours[kLeft], 1, Page);
    PutC(left + 1, row, ' ', Back, InteriorFore, inner, Page);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) PutC(right, row, c[5], Back, colours[kRight], 1, Page);
  PutC(left, bottom, c[2], Back, colours[kBottomLeft], 1, Page);
  PutC(left + 1, bottom, c[4], Back, colours[kBottom], inner, Page);
  PutC(right, bottom, c[3], Back, colours[kBottomRight], 1, Page);
}

void Screen::WindowShadow(int left, int top, int right, int bottom, int Page) {
  // The row under the window and the column right of it, each moved by one.
  Shadow(left + 1, bottom + 1, right + 1, bottom + 1, Page);
  // For a window from (25, 9) to (54, 20) the row below covers columns 26 to 55 of row 21, and
  // this column covers rows 10 to 21 of column 55. The shared corner is simply recoloured twice.
  // With the window's right edge at column 79, no column is drawn.
  Shadow(right + 1, top + 1, right + 1, bottom + 1, Page);
}

void Screen::DrawWin3D_UP(int left, int top, int right, int bottom, int winstile, int da_shadow, int Page) {
  if (da_shadow == 1) WindowShadow(left, top, right, bottom, Page);
  DrawFrame(left, top, right, bottom, winstile, kRaised, 7, 0, Page);
}

void Screen::DrawWin3D_DOWN(int left, int top, int right, int bottom, int winstile, int Page) {
  DrawFrame(left, top, right, bottom, winstile, kSunken, 7, 0, Page);
}

// The raised frame must come first, because it blanks its interior, where the sunken one then
// goes.
void Screen::DrawWin3D_BOTH(int left, int top, int right, int bottom, int winstile, int da_shadow, int Page) {
  DrawWin3D_UP(left, top, right, bottom, winstile, da_shadow, Page);
  DrawWin3D_DOWN(left + 1, top + 1, right - 1, bottom - 1, winstile, Page);
}

void Screen::DrawWin(int left, int top, int right, int bottom, int Back, int Fore, int winstile, int da_shadow,
                     int Page) {
  if (da_shadow == 1) WindowShadow(left, top, right, bottom, Page);
  const uint8_t f = static_cast<uint8_t>(Fore);
  const uint8_t flat[8] = {f, f, f, f, f, f, f, f};
  DrawFrame(left, top, right, bottom, winstile, flat, Back, Fore, Page);
}

void Screen::ButtonText(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber,
                        int Page) {
  const int n = static_cast<int>(std::strlen(StringX));
  PutString(left + 1, top + 1, StringX, 7, Fore, Page);
  // CharNumber counts from 1, and 0 or a number past the text highlights nothing. The border takes
  // up the first column, so in "   OK   " at left 35, number 5 is the K in column 40.
  if (CharNumber >= 1 && CharNumber <= n)
    PutC(left + CharNumber, top + 1, static_cast<uint8_t>(StringX[CharNumber - 1]), 7, LightFore, 1, Page);
}

void Screen::DrawButton_UP(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber,
                           int Page) {
  const int n = static_cast<int>(std::strlen(StringX));
  DrawWin3D_UP(left, top, left + n + 1, top + 2, SingleBar, 0, Page);
  ButtonText(left, top, StringX, Fore, LightFore, CharNumber, Page);
}

void Screen::DrawButton_DOWN(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber,
                             int Page) {
  const int n = static_cast<int>(std::strlen(StringX));
  DrawWin3D_DOWN(left, top, left + n + 1, top + 2, SingleBar, Page);
  ButtonText(left, top, StringX, Fore, LightFore, CharNumber, Page);
}

void Screen::PutS_CLight(int left, int top, const char* StringX, int Back, int Fore, int LightFore,
                         int CharNumber, int Page) {
  PutString(left, top, StringX, Back, Fore, Page);
  const int n = static_cast<int>(std::strlen(StringX));
  if (CharNumber >= 1 && CharNumber <= n)
    PutC(left + CharNumber - 1, top, static_cast<uint8_t>(StringX[CharNumber - 1]), Back, LightFore, 1, Page);
}

void Screen::ClearStatusBar(int Page) { PutC(4, 42, 0xB0, 7, 0, 25, Page); }

// Paints only the filled cells and never erases, so a bar that is to shrink needs ClearStatusBar
// first.
void Screen::MakeStatusBar(float AktStatus, float Status100, int Color, int Page) {
  // Single precision throughout, truncated toward zero. A zero, negative or
  // non-finite share fills nothing, and more than the whole fills the 25
  // cells, so the float never converts out of range.
  int n = 0;
  if (AktStatus > 0.0f && Status100 > 0.0f) {
    // Despite its name this is how many times the amount done goes into the whole. For 30 of 100
    // it is about 3.33, which gives 7.5 cells, cut to 7.
    const float share = Status100 / AktStatus;
    const float cells = 25.0f / share;
    if (cells >= 25.0f) {
      n = 25;
    } else if (cells > 0.0f) {
      n = static_cast<int>(cells);
    }
  }
  PutC(4, 42, 0xB0, Color, 7, n, Page);
}

void Screen::ClearKeyBuffer() { platform_.FlushKeys(); }

// Presents first, so that what was drawn since the last call is visible while the user is being
// waited for. The three key fields are then set from the event: Enter, 1C0Dh, gives high byte 1Ch
// and low byte 0Dh.
Event Screen::ReadEvent() {
  platform_.Present(video_);
  const Event event = platform_.ReadEvent();
  KeyWordSize = event.IsKey() ? event.key : 0;
  KeyHighByte = static_cast<uint8_t>(KeyWordSize >> 8);
  KeyLowByte = static_cast<uint8_t>(KeyWordSize & 0xFF);
  return event;
}

// The key is left in the three key fields; resizes are dropped as well as mouse events.
void Screen::ReadKey() {
  while (!ReadEvent().IsKey()) {
  }
}

void Screen::CursorArt(int top, int bottom, int /*Blink*/) {
  video_.cursor_start = static_cast<uint8_t>(top);
  video_.cursor_end = static_cast<uint8_t>(bottom);
}

void Screen::CursorPos(int left, int top, int Page) {
  if (!Video::ValidPage(Page)) return;
  video_.cursor[Page] = {static_cast<int8_t>(left), static_cast<int8_t>(top)};
}

// `first` must not be negative, as only the upper end is checked here; PutC calls this after
// clipping for that reason.
void Screen::DropRich(int Page, long first, long count) {
  if (Page != kRichPage) return;
  for (long cell = first; cell < first + count && cell < kPageCells; ++cell) video_.rich[cell].set = false;
}

void Screen::PutRgb(int left, int top, uint8_t Character, Rgb fore, Rgb back) {
  if (left < 0 || left >= kColumns || top < 0 || top >= kRows) return;
  // Has to come before the colours are stored, because PutC clears the cell's `set` flag.
  PutC(left, top, Character, Nearest8(back), Nearest16(fore), 1, kRichPage);
  video_.rich[top * kColumns + left] = RgbCell{fore, back, true};
}

void Screen::ClearPage(int Page, int Back, int Fore) { PutC(0, 0, 0, Back, Fore, kPageCells, Page); }

// Shows the page at once, so it should be fully drawn before this call.
void Screen::SetActivePage(int Page) {
  if (!Video::ValidPage(Page)) return;
  video_.active_page = static_cast<int8_t>(Page);
  platform_.Present(video_);
}

int8_t Screen::GetActivePage() const { return video_.active_page; }

void Screen::FillDaScreen(const uint8_t* LabelName, int Bytes, int Page) {
  if (!Video::ValidPage(Page) || Bytes <= 0) return;
  // The source is one page image: a longer copy would read past it and
  // write into the next page.
  const int n = Bytes < kPageBytes ? Bytes : kPageBytes;
  std::memmove(video_.Page(Page), LabelName, static_cast<size_t>(n));
  // Bytes to cells, rounded up: 3 bytes touch 2 cells, and a half-written cell loses its colours
  // too.
  DropRich(Page, 0, (n + 1) / 2);
}

// Copies characters and attributes only: 24-bit colours do not travel with page 3, and the cursors
// stay as they are.
void Screen::CopyPage(int DestPage, int SrcPage, int Bytes) {
  if (!Video::ValidPage(DestPage) || !Video::ValidPage(SrcPage) || Bytes <= 0) return;
  // At most one page image, so the copy never spills into the next page.
  const int n = Bytes < kPageBytes ? Bytes : kPageBytes;
  std::memmove(video_.Page(DestPage), video_.Page(SrcPage), static_cast<size_t>(n));
  DropRich(DestPage, 0, (n + 1) / 2);
}

void Screen::Font8x8() {
  if (platform_.Enter8x50()) {
    video_ = Video{};
    return;
  }
  // The display is given back before the message is written, so that the text goes to the user's
  // console and not to the text screen.
  platform_.LeaveTextScreen();
  platform_.WriteConsole(std::string_view(kNo8x8Message, kNo8x8MessageLength));
  // Standard output keeps the screen's own text; standard error says what
  // is missing and where the command line is.
  const std::string why = platform_.RefusalReason();
  if (!why.empty()) platform_.WriteError("terevox: " + why + ". Try 'terevox --help'.\n");
  platform_.Exit(kNo8x8ExitStatus);
}

void Screen::SetVideoMode(int Mode) {
  if (Mode == 3) platform_.LeaveTextScreen();
}

// Presents before waiting, so that a brief state such as the message box's pressed button is seen
// during the pause.
void Screen::Delay(int milliseconds) {
  platform_.Present(video_);
  platform_.Delay(milliseconds);
}

}  // namespace terevox
