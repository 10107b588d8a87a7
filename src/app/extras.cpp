// The extra-options window (Alt+X): options beyond the classic panels, one
// table line each, chosen and changed on page 1 like the file windows; and
// the help window (F1), a table of every key of the program.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "app/terevox.h"
#include "screen/widget.h"

namespace terevox {
namespace {

constexpr int kWindowPage = 1;
constexpr int kMainPage = 0;

// One line of the window: its label, the texts of its choices and how the
// options record holds them (as the index of a choice).
struct ExtraLine {
  const char* label;
  const char* const* choices;
  int count;
  int (*get)(const ListingOptions& options);
  void (*set)(ListingOptions& options, int choice);
};

constexpr PaletteOutCode kPaletteCodes[] = {PALETTE_NONE, PALETTE_VGA, PALETTE_RGB};
constexpr const char* kPaletteTexts[] = {"none", "VGA DAC, 6-bit", "RGB, 8-bit"};
constexpr const char* kPixelTexts[] = {"the file's bytes", "a picture's pixels"};

// In the order of Syntax.
constexpr const char* kSyntaxTexts[] = {"classic", "masm", "nasm", "gas", "ca65", "c"};
constexpr const char* kLineEndTexts[] = {"as the syntax has", "CR LF"};
constexpr const char* kTileTexts[] = {"none", "each block, address table"};
constexpr const char* kTableTexts[] = {"dw, 16-bit", "dd, 32-bit"};

// A switch of the options record as the choice 0 or 1.
template <int8_t ListingOptions::*field>
constexpr ExtraLine Switch(const char* label, const char* const (&texts)[2]) {
  return {label, texts, 2, [](const ListingOptions& o) { return o.*field == 1 ? 1 : 0; },
          [](ListingOptions& o, int i) { o.*field = static_cast<int8_t>(i); }};
}

int PaletteChoice(const ListingOptions& o) {
  for (int i = 0; i < static_cast<int>(std::size(kPaletteCodes)); ++i)
    if (kPaletteCodes[i] == o.PaletteOut) return i;
  return 0;
}

constexpr ExtraLine kExtraLines[] = {
    {"palette after body", kPaletteTexts, static_cast<int>(std::size(kPaletteTexts)), PaletteChoice,
     [](ListingOptions& o, int i) { o.PaletteOut = kPaletteCodes[i]; }},
    {"whole file lists", kPixelTexts, static_cast<int>(std::size(kPixelTexts)),
     [](const ListingOptions& o) { return o.ListPixels == 1 ? 1 : 0; },
     [](ListingOptions& o, int i) { o.ListPixels = static_cast<int8_t>(i); }},
    {"syntax", kSyntaxTexts, static_cast<int>(std::size(kSyntaxTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.ListingSyntax); },
     [](ListingOptions& o, int i) { o.ListingSyntax = static_cast<Syntax>(i); }},
    Switch<&ListingOptions::CrLf>("line ends", kLineEndTexts),
    Switch<&ListingOptions::TileLabels>("block labels", kTileTexts),
    Switch<&ListingOptions::TileTableDD>("address table", kTableTexts),
};
constexpr int kExtraCount = static_cast<int>(std::size(kExtraLines));

// Window geometry: the lines from kLinesTop, two hint lines below them.
constexpr int kLeft = 12, kRight = 67, kTop = 5;
constexpr int kLinesTop = 9;
constexpr int kValueLeft = 38, kValueWidth = 26;
constexpr int kBottom = kLinesTop + kExtraCount + 3;
constexpr Rect kExtraFrame = {kLeft, kTop, kRight, kBottom};

// The cells of one line: its label and its value field.
constexpr Rect ExtraLineArea(int line) {
  return {kLeft + 2, kLinesTop + line, kValueLeft + kValueWidth - 1, kLinesTop + line};
}

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

void DrawFrame(Screen& scr, const char* title, const Rect& frame) {
  scr.CopyPage(kWindowPage, kMainPage, kPageBytes);
  scr.DrawWin3D_UP(frame.left, frame.top, frame.right, frame.bottom, DoubleBar, 1, kWindowPage);
  const size_t inner = static_cast<size_t>(frame.width() - 2);
  scr.PutString(frame.left + 1, frame.top + 1, Padded(title, inner).c_str(), 1, 15, kWindowPage);
  scr.PutC(frame.left + 1, frame.top + 2, 0xC4, 7, 8, static_cast<int>(inner), kWindowPage);
}

void DrawExtraLine(Screen& scr, const ListingOptions& options, int line, bool focus) {
  const ExtraLine& l = kExtraLines[line];
  const Rect area = ExtraLineArea(line);
  const int row = area.top;
  std::string label = std::string(l.label) + " ";
  label.resize(kValueLeft - area.left - 2, '.');
  scr.PutString(area.left, row, (label + ":").c_str(), 7, 0, kWindowPage);
  const std::string value = " " + std::string(l.choices[l.get(options)]);
  scr.PutString(kValueLeft, row, Padded(value, kValueWidth).c_str(), focus ? 1 : 0, focus ? 15 : 7, kWindowPage);
}

// The hint lines; the keys of the second are clicked as those keys.
constexpr char kExtraHint1[] = "Up/Down: line    Space, Left/Right: change";
constexpr char kExtraHint2[] = "Enter: take      Esc: leave unchanged";
constexpr Rect kExtraTakeArea = Rect::OfText(kLeft + 2, kBottom - 1, "Enter: take");
constexpr Rect kExtraLeaveArea = Rect::OfText(kLeft + 2 + 17, kBottom - 1, "Esc: leave unchanged");

void DrawExtraWindow(Screen& scr, const ListingOptions& options, int focus) {
  DrawFrame(scr, "  >>> extra options", kExtraFrame);
  for (int line = 0; line < kExtraCount; ++line) DrawExtraLine(scr, options, line, line == focus);
  scr.PutString(kLeft + 2, kBottom - 2, kExtraHint1, 7, 8, kWindowPage);
  scr.PutString(kLeft + 2, kBottom - 1, kExtraHint2, 7, 8, kWindowPage);
}

// Every key of the program, for F1: pages of kHelpPageRows rows, turned
// with PgDn / PgUp. A row without a key heads the rows after it.
struct HelpRow {
  const char* key;
  const char* does;
};
constexpr HelpRow kHelpRows[] = {
    {"F1", "this help"},
    {"F2", "convert (once an input file is taken)"},
    {"F3 / F4", "choose the input / output file"},
    {"F10", "quit"},
    {"Alt+M", "converting mode"},
    {"Alt+T", "source type"},
    {"Alt+R", "remarks: Space ticks"},
    {"Alt+O", "block options: keypad + and - step"},
    {"Alt+L", "label name"},
    {"Alt+X", "extra options: palette, syntax, ..."},
    {"F5", "preview of the block grid"},
    {"Up / Down", "choose in a panel or window"},
    {"Enter", "take a name, leave a panel"},
    {"Esc", "close a file or extra-options window"},
    {"K, Enter, Esc", "close an error box"},
    // Page 2.
    {"", "in a run, a name, a panel or a window:"},
    {"Esc", "cancel a conversion while it runs"},
    {"Backspace", "remove the last character typed"},
    {"+ / -", "block options: with Alt, step by 10"},
    {"Left / Right", "change an extra option, as Space"},
    {"", "on the preview (F5):"},
    {"Tab, Shift+Tab", "choose one of the six block options"},
    {"+ / -", "step it by 1, with Alt by 10"},
    {"arrows", "move the block cursor"},
    {"PgUp / PgDn", "pan up or down by a window"},
    {"Home / End", "pan left or right by a window"},
    {"z", "zoom 1:1, 1:2, 1:4, fit"},
    {"Esc, F5", "back to the main screen"},
    {"Alt+S", "save the settings as a recipe (@FILE)"},
    {"", ""},
    // Page 3.
    {"", "in a file window (F3, F4, Alt+S):"},
    {"Tab", "complete the name as far as it goes"},
    {"Tab, Tab", "list the names that match"},
    {"Up / Down", "names taken before, in any run"},
    {"", "the mouse, where the terminal has one:"},
    {"click", "a key in a key line acts as that key"},
    {"click", "a main-screen box opens its panel"},
    {"click", "choose or tick a line, close a box"},
    {"click", "preview: put the cursor on a block"},
    {"wheel", "preview: pan, with Shift across"},
    {"Ctrl+wheel", "preview: zoom"},
};
constexpr int kHelpCount = static_cast<int>(std::size(kHelpRows));
constexpr int kHelpPageRows = 15;
constexpr int kHelpPages = (kHelpCount + kHelpPageRows - 1) / kHelpPageRows;
constexpr int kHelpLeft = 12, kHelpRight = 67, kHelpTop = 3;
constexpr int kHelpRowsTop = kHelpTop + 3;
constexpr int kHelpBottom = kHelpRowsTop + kHelpPageRows + 2;
constexpr Rect kHelpFrame = {kHelpLeft, kHelpTop, kHelpRight, kHelpBottom};

// The hint line; its keys are clicked as those keys.
constexpr char kHelpHint[] = "Esc, Enter or F1: close      PgDn / PgUp: page";
constexpr Rect kHelpCloseArea = Rect::OfText(kHelpLeft + 2, kHelpBottom - 1, "Esc, Enter or F1: close");
constexpr Rect kHelpNextArea = Rect::OfText(kHelpLeft + 2 + 29, kHelpBottom - 1, "PgDn");
constexpr Rect kHelpPreviousArea = Rect::OfText(kHelpLeft + 2 + 36, kHelpBottom - 1, "PgUp");

// One page of the help window, with its number in the title line.
void DrawHelpPage(Screen& scr, int page) {
  const std::string mark = "page " + std::to_string(page + 1) + "/" + std::to_string(kHelpPages) + " ";
  const std::string title = "  >>> keys";
  DrawFrame(scr, (title + std::string(kHelpFrame.width() - 2 - title.size() - mark.size(), ' ') + mark).c_str(),
            kHelpFrame);
  for (int i = 0; i < kHelpPageRows && page * kHelpPageRows + i < kHelpCount; ++i) {
    const HelpRow& row = kHelpRows[page * kHelpPageRows + i];
    const int top = kHelpRowsTop + i;
    if (*row.key == '\0') {
      scr.PutString(kHelpLeft + 2, top, row.does, 7, 1, kWindowPage);
      continue;
    }
    scr.PutString(kHelpLeft + 2, top, row.key, 7, 4, kWindowPage);
    scr.PutString(kHelpLeft + 17, top, row.does, 7, 0, kWindowPage);
  }
  scr.PutString(kHelpLeft + 2, kHelpBottom - 1, kHelpHint, 7, 8, kWindowPage);
}

// The extra-options window: Up and Down move the focus, Space and the side
// arrows change the focused line's choice in a copy of the options; Enter
// takes the copy, Esc leaves the options as they were. A click on a line
// moves the focus to it; on its value, it changes it as Space does.
class ExtraWindow : public Widget {
 public:
  explicit ExtraWindow(ListingOptions& options) : Widget(kExtraFrame), options_(options), edited_(options) {}
  void Draw(Screen& scr) override { DrawExtraWindow(scr, edited_, focus_); }
  Reply Handle(Screen& scr, const Event& event) override {
    if (event.IsClick()) return Click(scr, event);
    if (!event.IsKey()) return Reply::kIgnored;
    const uint16_t key = event.key;
    if (key == KEY_ESC) return Reply::kClose;
    if (key == KEY_ENTER) {
      options_ = edited_;
      return Reply::kClose;
    }
    if (key == KEY_UP || key == KEY_DOWN) {
      DrawExtraLine(scr, edited_, focus_, false);
      focus_ = (focus_ + (key == KEY_UP ? kExtraCount - 1 : 1)) % kExtraCount;
      DrawExtraLine(scr, edited_, focus_, true);
      return Reply::kHandled;
    }
    if (key == KEY_SPACE || key == KEY_RIGHT || key == KEY_LEFT) {
      const ExtraLine& l = kExtraLines[focus_];
      l.set(edited_, (l.get(edited_) + (key == KEY_LEFT ? l.count - 1 : 1)) % l.count);
      DrawExtraLine(scr, edited_, focus_, true);
      return Reply::kHandled;
    }
    return Reply::kIgnored;
  }

 private:
  Reply Click(Screen& scr, const Event& event) {
    const int line = event.row - kLinesTop;
    if (line < 0 || line >= kExtraCount || !ExtraLineArea(line).Contains(event.column, event.row))
      return Reply::kIgnored;
    if (line != focus_) {
      DrawExtraLine(scr, edited_, focus_, false);
      focus_ = line;
      DrawExtraLine(scr, edited_, focus_, true);
    }
    if (event.column >= kValueLeft) return Handle(scr, Event::Key(KEY_SPACE));
    return Reply::kHandled;
  }
  ListingOptions& options_;
  ListingOptions edited_;
  int focus_ = 0;
};

// The help window: PgDn and PgUp turn its pages (and the wheel), Esc, Enter
// or F1 close it.
class HelpPages : public Widget {
 public:
  HelpPages() : Widget(kHelpFrame) {}
  void Draw(Screen& scr) override { DrawHelpPage(scr, page_); }
  Reply Handle(Screen& scr, const Event& event) override {
    if (event.IsWheel() && (event.button == Event::Button::kWheelUp || event.button == Event::Button::kWheelDown))
      return Handle(scr, Event::Key(pc::KeyWord(event.button == Event::Button::kWheelUp ? pc::kPgUp : pc::kPgDn)));
    if (!event.IsKey()) return Reply::kIgnored;
    const uint16_t key = event.key;
    if (key == KEY_ESC || key == KEY_ENTER || key == KEY_F1) return Reply::kClose;
    const bool next = key == pc::KeyWord(pc::kPgDn) || key == pc::KeyWord(pc::kPadPgDn);
    const bool previous = key == pc::KeyWord(pc::kPgUp) || key == pc::KeyWord(pc::kPadPgUp);
    const int turned = std::clamp(page_ + (next ? 1 : 0) - (previous ? 1 : 0), 0, kHelpPages - 1);
    if (turned == page_) return Reply::kIgnored;
    page_ = turned;
    return Reply::kRedraw;
  }

 private:
  int page_ = 0;
};

}  // namespace

void Terevox::ExtraOptionsControl() {
  scr.CursorArt(-1, -1, 0);
  ExtraWindow window(st.options);
  window.Draw(scr);
  scr.SetActivePage(kWindowPage);
  ClickAsKey take(kExtraTakeArea, KEY_ENTER, window), leave(kExtraLeaveArea, KEY_ESC, window);
  Widget* const widgets[] = {&window, &take, &leave};
  RunModal(scr, widgets);
  scr.SetActivePage(kMainPage);
}

void Terevox::HelpWindow() {
  scr.CursorArt(-1, -1, 0);
  HelpPages help;
  help.Draw(scr);
  scr.SetActivePage(kWindowPage);
  ClickAsKey close(kHelpCloseArea, KEY_ESC, help);
  ClickAsKey next(kHelpNextArea, pc::KeyWord(pc::kPgDn), help), previous(kHelpPreviousArea, pc::KeyWord(pc::kPgUp), help);
  Widget* const widgets[] = {&help, &close, &next, &previous};
  RunModal(scr, widgets);
  scr.SetActivePage(kMainPage);
}

}  // namespace terevox
