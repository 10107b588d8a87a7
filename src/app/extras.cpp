// The extra-options window (Alt+X): options beyond the classic panels, one
// table line each, chosen and changed on page 1 like the file windows; and
// the help window (F1), a table of every key of the program.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/terevox.h"
#include "engine/remap_options.h"
#include "engine/tile_options.h"
#include "screen/widget.h"

namespace terevox {
namespace {

constexpr int kWindowPage = 1;
constexpr int kMainPage = 0;

// One line of the window: its label, the texts of its choices and how the
// options record holds them (as the index of a choice). A line whose
// choices depend on other options says which it takes now (`takes`;
// nullptr: all), and one whose text does gives it (`shown`; nullptr: the
// text of its choice).
struct ExtraLine {
  const char* label;
  const char* const* choices;
  int count;
  int (*get)(const ListingOptions& options);
  void (*set)(ListingOptions& options, int choice);
  bool (*takes)(const ListingOptions& options, int choice) = nullptr;  // with count 0, set wraps
  std::string (*shown)(const ListingOptions& options) = nullptr;
  int alt_step = 1;  // what an arrow with Alt steps (a line of numbers: more than 1)
  // The rule between this line and the others, as both front ends refuse
  // options (nullptr: none): a choice it would refuse is passed over, and
  // a line left with only its own choice is grey.
  std::string (*rule)(const ListingOptions& options) = nullptr;
  bool file = false;  // its value is a file name, chosen in a file window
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
  // The field is a template argument, so the lambdas capture nothing and can become plain function
  // pointers in a constexpr table. Any stored value other than 1 shows as the first choice.
  return {label, texts, 2, [](const ListingOptions& o) { return o.*field == 1 ? 1 : 0; },
          [](ListingOptions& o, int i) { o.*field = static_cast<int8_t>(i); }};
}

constexpr const char* kUniqueTexts[] = {"off", "on", "on, mirrored ones too"};
constexpr const char* kOffOnTexts[] = {"off", "on"};

// The layout line steps through the presets, then the layouts that no
// preset names as they first come (each at its lowest bit depth that no
// preset has).
struct LayoutChoiceEntry {
  std::string name;
  pixels::LayoutSpec spec;
};

std::vector<LayoutChoiceEntry> LayoutChoices() {
  std::vector<LayoutChoiceEntry> entries;
  auto named = [&](const pixels::LayoutSpec& spec) {
    return std::any_of(entries.begin(), entries.end(), [&](const LayoutChoiceEntry& e) { return e.spec == spec; });
  };
  for (const pixels::LayoutPreset& preset : pixels::kLayoutPresets) {
    const std::string_view kind = pixels::KindInfo(preset.spec.kind).name;
    entries.push_back({std::string(preset.name) + (kind == preset.name ? "" : " (" + std::string(kind) + ")"),
                       preset.spec});
  }
  for (const pixels::LayoutKindInfo& info : pixels::kLayoutKinds) {
    pixels::LayoutSpec spec{info.kind, info.fixed_bpp, pixels::BitOrder::kMsb};
    for (int bpp = 1; bpp <= 8 && info.depths != 0; ++bpp) {
      spec.bpp = static_cast<int8_t>(bpp);
      if ((info.depths >> (bpp - 1) & 1) != 0 && !named(spec)) break;
    }
    if (!named(spec)) entries.push_back({std::string(info.name), spec});
  }
  return entries;
}

// The entry of the layout as it is, else its kind's own (or last) entry.
int LayoutChoice(const ListingOptions& o) {
  const std::vector<LayoutChoiceEntry> entries = LayoutChoices();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].spec == o.PixelLayout) return static_cast<int>(i);
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i].spec.kind == o.PixelLayout.kind) return static_cast<int>(i);
  return 0;
}

void SetLayoutChoice(ListingOptions& o, int choice) {
  const std::vector<LayoutChoiceEntry> entries = LayoutChoices();
  const int count = static_cast<int>(entries.size());
  o.PixelLayout = entries[static_cast<size_t>((choice % count + count) % count)].spec;
}

std::string LayoutText(const ListingOptions& o) { return LayoutChoices()[static_cast<size_t>(LayoutChoice(o))].name; }

// The bit depths the layout's kind takes (a kind that takes none has its own).
bool TakesDepth(const ListingOptions& o, int choice) {
  const pixels::LayoutKindInfo& info = pixels::KindInfo(o.PixelLayout.kind);
  return info.depths == 0 ? choice + 1 == info.fixed_bpp : (info.depths >> choice & 1) != 0;
}

std::string DepthText(const ListingOptions& o) {
  const pixels::LayoutSpec& spec = o.PixelLayout;
  const bool lsb = spec.order == pixels::BitOrder::kLsb && pixels::KindInfo(spec.kind).bit_order;
  return std::to_string(spec.bpp) + (spec.bpp == 1 ? " bit" : " bits") + (lsb ? ", first pixel low" : "");
}

// The see-through colour: off, then 0 to 255, wrapping.
constexpr int kTransparentChoices = 257;
void SetTransparent(ListingOptions& o, int choice) {
  const int wrapped = ((choice + 1) % kTransparentChoices + kTransparentChoices) % kTransparentChoices;
  o.Transparent = static_cast<int16_t>(wrapped - 1);
}
std::string TransparentText(const ListingOptions& o) {
  return o.Transparent < 0 ? "off" : "colour " + std::to_string(o.Transparent);
}

constexpr const char* kMaskTexts[] = {"off", "after each block"};
// In the order of codegen::SpriteTarget.
constexpr const char* kSpriteCodeTexts[] = {"off", "mode 13h", "mode X"};
// In the order of compress::Format.
constexpr const char* kCompressTexts[] = {"off", "packbits", "lz4"};

// Without compression there is nothing to unpack: the routine goes too.
void SetCompress(ListingOptions& o, int choice) {
  o.Compress = static_cast<compress::Format>(choice);
  if (o.Compress == compress::Format::kNone) o.Decompressor = 0;
}

// The tile map's entries: the number added, their size, the bits their
// mirroring goes into (off: the attribute map; else two neighbouring bits,
// as the consoles have them).
constexpr int kTileBaseChoices = 65536;
void SetTileBase(ListingOptions& o, int choice) { o.TileBase = (choice % kTileBaseChoices + kTileBaseChoices) % kTileBaseChoices; }
constexpr const char* kMapEntryTexts[] = {"bytes while they fit", "bytes", "words"};
constexpr int kFlipChoices = 16;
int FlipChoice(const ListingOptions& o) { return o.FlipBitH < 0 ? 0 : std::min(o.FlipBitH + 1, kFlipChoices - 1); }
void SetFlipChoice(ListingOptions& o, int choice) {
  o.FlipBitH = static_cast<int8_t>(choice - 1);
  o.FlipBitV = static_cast<int8_t>(choice == 0 ? -1 : choice);
}
std::string FlipText(const ListingOptions& o) {
  if (o.FlipBitH < 0) return "off, an attribute map";
  return "H bit " + std::to_string(o.FlipBitH) + ", V bit " + std::to_string(o.FlipBitV);
}

// The remap's palette file, its end when it is longer than the field.
constexpr size_t kFileShown = 25;
std::string RemapText(const ListingOptions& o) {
  const std::string& name = o.Remap.file;
  if (name.empty()) return "off";
  return name.size() <= kFileShown ? name : "..." + name.substr(name.size() - (kFileShown - 3));
}
constexpr const char* kNearestTexts[] = {"refuses the run", "takes the nearest"};
// In the order of pixels::RawPalette.
constexpr const char* kRawPaletteTexts[] = {"guessed", "RGB, 8-bit", "VGA DAC, 6-bit"};

int PaletteChoice(const ListingOptions& o) {
  for (int i = 0; i < static_cast<int>(std::size(kPaletteCodes)); ++i)
    if (kPaletteCodes[i] == o.PaletteOut) return i;
  // A code that is not in the table shows as "none", but the record keeps it until the user
  // changes this line.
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
    // The window's second part (PgDn).
    {"layout", nullptr, 0, LayoutChoice, SetLayoutChoice, nullptr, LayoutText},
    {"bits a pixel", nullptr, 8, [](const ListingOptions& o) { return o.PixelLayout.bpp - 1; },
     [](ListingOptions& o, int i) { o.PixelLayout.bpp = static_cast<int8_t>(i + 1); }, TakesDepth, DepthText},
    {"each block once", kUniqueTexts, static_cast<int>(std::size(kUniqueTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.Unique); },
     [](ListingOptions& o, int i) { o.Unique = static_cast<int8_t>(i); }},
    Switch<&ListingOptions::TileMap>("tile map", kOffOnTexts),
    // The third part.
    {"transparent", nullptr, 0, [](const ListingOptions& o) { return static_cast<int>(o.Transparent); }, SetTransparent,
     nullptr, TransparentText, 16},
    Switch<&ListingOptions::Mask>("mask", kMaskTexts),
    {"sprite code", kSpriteCodeTexts, static_cast<int>(std::size(kSpriteCodeTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.SpriteCode); },
     [](ListingOptions& o, int i) { o.SpriteCode = static_cast<codegen::SpriteTarget>(i); }},
    {"compress", kCompressTexts, static_cast<int>(std::size(kCompressTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.Compress); }, SetCompress},
    {"decompressor", kOffOnTexts, 2, [](const ListingOptions& o) { return o.Decompressor == 1 ? 1 : 0; },
     [](ListingOptions& o, int i) { o.Decompressor = static_cast<int8_t>(i); },
     [](const ListingOptions& o, int i) { return i == 0 || o.Compress != compress::Format::kNone; }},
    // The fourth part: the tile map's entries and the remap.
    {"tile base", nullptr, 0, [](const ListingOptions& o) { return static_cast<int>(o.TileBase); }, SetTileBase,
     nullptr, [](const ListingOptions& o) { return std::to_string(o.TileBase); }, 16, TileOptionsProblem},
    {"map entries", kMapEntryTexts, static_cast<int>(std::size(kMapEntryTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.MapEntry); },
     [](ListingOptions& o, int i) { o.MapEntry = static_cast<int8_t>(i); }, nullptr, nullptr, 1, TileOptionsProblem},
    {"flip bits", nullptr, kFlipChoices, FlipChoice, SetFlipChoice, nullptr, FlipText, 1, TileOptionsProblem},
    {"remap to palette", nullptr, 0, [](const ListingOptions&) { return 0; }, [](ListingOptions&, int) {}, nullptr,
     RemapText, 1, nullptr, true},
    {"missing colour", kNearestTexts, 2, [](const ListingOptions& o) { return o.Remap.nearest ? 1 : 0; },
     [](ListingOptions& o, int i) { o.Remap.nearest = i == 1; }, nullptr, nullptr, 1, RemapOptionsProblem},
    {"raw palette", kRawPaletteTexts, static_cast<int>(std::size(kRawPaletteTexts)),
     [](const ListingOptions& o) { return static_cast<int>(o.Remap.format); },
     [](ListingOptions& o, int i) { o.Remap.format = static_cast<pixels::RawPalette>(i); }, nullptr, nullptr, 1,
     RemapOptionsProblem},
};
constexpr int kExtraCount = static_cast<int>(std::size(kExtraLines));
// The window shows its lines in parts of up to kPartLines, each starting
// at its line of kPartStarts (the listing's, the pixels', the sprites'
// and packing's); PgDn and PgUp turn them.
constexpr int kPartLines = 6;
constexpr int kPartStarts[] = {0, 6, 10, 15, kExtraCount};
constexpr int kParts = static_cast<int>(std::size(kPartStarts)) - 1;
constexpr int PartLines(int part) { return kPartStarts[part + 1] - kPartStarts[part]; }
constexpr bool PartsFit() {
  for (int part = 0; part < kParts; ++part)
    if (PartLines(part) < 1 || PartLines(part) > kPartLines) return false;
  return true;
}
static_assert(PartsFit());

// Window geometry: the lines from kLinesTop, two hint lines below them.
constexpr int kLeft = 12, kRight = 67, kTop = 5;
constexpr int kLinesTop = 9;
constexpr int kValueLeft = 38, kValueWidth = 26;
constexpr int kBottom = kLinesTop + kPartLines + 3;
constexpr Rect kExtraFrame = {kLeft, kTop, kRight, kBottom};

// The cells of one line: its label and its value field.
constexpr Rect ExtraLineArea(int line) {
  return {kLeft + 2, kLinesTop + line, kValueLeft + kValueWidth - 1, kLinesTop + line};
}

// Cuts a longer text as well as filling a shorter one. The fill also paints over what a longer
// choice left in the row when a line is redrawn.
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

// Whether the line's rule takes `choice`: one that brings no refusal the
// options do not have already.
bool RuleTakes(const ExtraLine& l, const ListingOptions& options, int choice) {
  if (l.rule == nullptr) return true;
  ListingOptions after = options;
  l.set(after, choice);
  const std::string problem = l.rule(after);
  return problem.empty() || problem == l.rule(options);
}

bool Takes(const ExtraLine& l, const ListingOptions& options, int choice) {
  return (l.takes == nullptr || l.takes(options, choice)) && RuleTakes(l, options, choice);
}

// A line whose rule leaves it no choice but its own is grey.
bool Fixed(const ExtraLine& l, const ListingOptions& options) {
  if (l.rule == nullptr) return false;
  const int now = l.get(options);
  if (l.count == 0) return !RuleTakes(l, options, now + 1) && !RuleTakes(l, options, now - 1);
  for (int i = 0; i < l.count; ++i)
    if (i != now && Takes(l, options, i)) return false;
  return true;
}

// `line` counts from the top of its part.
void DrawExtraLine(Screen& scr, const ListingOptions& options, int part, int line, bool focus) {
  const ExtraLine& l = kExtraLines[kPartStarts[part] + line];
  const Rect area = ExtraLineArea(line);
  const int row = area.top;
  const bool grey = Fixed(l, options);
  std::string label = std::string(l.label) + " ";
  label.resize(kValueLeft - area.left - 2, '.');
  scr.PutString(area.left, row, (label + ":").c_str(), 7, grey ? 8 : 0, kWindowPage);
  const std::string value = " " + (l.shown != nullptr ? l.shown(options) : std::string(l.choices[l.get(options)]));
  const int fore = grey ? (focus ? 7 : 8) : (focus ? 15 : 7);
  scr.PutString(kValueLeft, row, Padded(value, kValueWidth).c_str(), focus ? 1 : 0, fore, kWindowPage);
}

// The hint lines; the keys of the second are clicked as those keys.
constexpr char kExtraHint1[] = "Up/Down: line    Space, Left/Right: change";
constexpr char kExtraHint2[] = "Enter: take      Esc: leave unchanged    PgDn/PgUp";
constexpr Rect kExtraTakeArea = Rect::OfText(kLeft + 2, kBottom - 1, "Enter: take");
constexpr Rect kExtraLeaveArea = Rect::OfText(kLeft + 2 + 17, kBottom - 1, "Esc: leave unchanged");
constexpr Rect kExtraNextArea = Rect::OfText(kLeft + 2 + 41, kBottom - 1, "PgDn");
constexpr Rect kExtraPreviousArea = Rect::OfText(kLeft + 2 + 46, kBottom - 1, "PgUp");

void DrawExtraWindow(Screen& scr, const ListingOptions& options, int part, int focus) {
  const std::string title = "  >>> extra options", mark = "part " + std::to_string(part + 1) + "/" +
                                                          std::to_string(kParts) + " ";
  DrawFrame(scr, (title + std::string(kExtraFrame.width() - 2 - title.size() - mark.size(), ' ') + mark).c_str(),
            kExtraFrame);
  for (int line = 0; line < PartLines(part); ++line) DrawExtraLine(scr, options, part, line, line == focus);
  scr.PutString(kLeft + 2, kBottom - 2, kExtraHint1, 7, 8, kWindowPage);
  scr.PutString(kLeft + 2, kBottom - 1, kExtraHint2, 7, 8, kWindowPage);
}

constexpr uint16_t kAltLeft = pc::KeyWord(pc::kLeft, pc::kAlt), kAltRight = pc::KeyWord(pc::kRight, pc::kAlt);

// The focused line's next choice (`step` 1) or previous one (-1) that it
// takes as the options are.
void StepLine(const ExtraLine& l, ListingOptions& options, int step) {
  const int now = l.get(options);
  if (l.count == 0) {
    if (RuleTakes(l, options, now + step)) l.set(options, now + step);
    return;
  }
  int next = now;
  do next = (next + step + l.count) % l.count;
  while (!Takes(l, options, next) && next != now);
  l.set(options, next);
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
    {"", "in the extra options (Alt+X):"},
    {"PgDn / PgUp", "the pixel layout, its bits a pixel,"},
    {"", "each block once, the tile map; back"},
    {"", "then transparent, mask, sprite code, compress"},
    // Page 4.
    {"", "then tile base, map entries, flip bits, remap:"},
    {"Space, arrows", "remap: choose its palette file"},
    {"Del, Backspace", "remap: off"},
    {"Alt+arrows", "tile base, transparent: step by 16"},
    {"", "a grey line: the options set refuse it"},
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

// The extra-options window: Up and Down move the focus within a part of
// the lines, PgDn and PgUp turn the parts, Space and the side arrows change
// the focused line's choice in a copy of the options; Enter takes the copy,
// Esc leaves the options as they were. A click on a line moves the focus to
// it; on its value, it changes it as Space does.
class ExtraWindow : public Widget {
 public:
  explicit ExtraWindow(Terevox& t) : Widget(kExtraFrame), t_(t), options_(t.st.options), edited_(t.st.options) {}
  void Draw(Screen& scr) override { DrawExtraWindow(scr, edited_, part_, focus_); }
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
      const int lines = PartLines(part_);
      DrawExtraLine(scr, edited_, part_, focus_, false);
      focus_ = (focus_ + (key == KEY_UP ? lines - 1 : 1)) % lines;
      DrawExtraLine(scr, edited_, part_, focus_, true);
      return Reply::kHandled;
    }
    const bool alt = key == kAltLeft || key == kAltRight;
    const ExtraLine& focused = kExtraLines[kPartStarts[part_] + focus_];
    if (focused.file) return FileKey(scr, key, alt);
    if (key == KEY_SPACE || key == KEY_RIGHT || key == KEY_LEFT || alt) {
      const ExtraLine& line = focused;
      StepLine(line, edited_, (key == KEY_LEFT || key == kAltLeft ? -1 : 1) * (alt ? line.alt_step : 1));
      // A line may change what another shows (the layout its bits).
      for (int line = 0; line < PartLines(part_); ++line) DrawExtraLine(scr, edited_, part_, line, line == focus_);
      return Reply::kHandled;
    }
    const bool next = key == pc::KeyWord(pc::kPgDn) || key == pc::KeyWord(pc::kPadPgDn);
    const bool previous = key == pc::KeyWord(pc::kPgUp) || key == pc::KeyWord(pc::kPadPgUp);
    const int turned = std::clamp(part_ + (next ? 1 : 0) - (previous ? 1 : 0), 0, kParts - 1);
    if (turned == part_) return Reply::kIgnored;
    part_ = turned;
    focus_ = 0;
    return Reply::kRedraw;
  }

 private:
  Reply Click(Screen& scr, const Event& event) {
    const int line = event.row - kLinesTop;
    if (line < 0 || line >= PartLines(part_) || !ExtraLineArea(line).Contains(event.column, event.row))
      return Reply::kIgnored;
    if (line != focus_) {
      DrawExtraLine(scr, edited_, part_, focus_, false);
      focus_ = line;
      DrawExtraLine(scr, edited_, part_, focus_, true);
    }
    if (event.column >= kValueLeft) return Handle(scr, Event::Key(KEY_SPACE));
    return Reply::kHandled;
  }
  // On the remap line the keys that change a line open the file window for
  // the palette file, and Del or Backspace turn the remap off (with what
  // goes with it).
  Reply FileKey(Screen& scr, uint16_t key, bool alt) {
    const bool cleared = key == pc::KeyWord(pc::kDel) || key == pc::KeyWord(pc::kPadDel) || key == KEY_BACKSPACE;
    if (cleared) {
      edited_.Remap = {};
    } else if (key == KEY_SPACE || key == KEY_RIGHT || key == KEY_LEFT || alt) {
      if (std::optional<std::string> name = t_.ChooseRemapFile(edited_.Remap.format)) edited_.Remap.file = *name;
      scr.CursorArt(-1, -1, 0);
      scr.SetActivePage(kWindowPage);
    } else {
      return Reply::kIgnored;
    }
    return Reply::kRedraw;
  }
  Terevox& t_;
  ListingOptions& options_;
  ListingOptions edited_;
  int part_ = 0;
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
  ExtraWindow window(*this);
  window.Draw(scr);
  scr.SetActivePage(kWindowPage);
  ClickAsKey take(kExtraTakeArea, KEY_ENTER, window), leave(kExtraLeaveArea, KEY_ESC, window);
  ClickAsKey next(kExtraNextArea, pc::KeyWord(pc::kPgDn), window);
  ClickAsKey previous(kExtraPreviousArea, pc::KeyWord(pc::kPgUp), window);
  Widget* const widgets[] = {&window, &take, &leave, &next, &previous};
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
