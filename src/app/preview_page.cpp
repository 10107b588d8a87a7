// F5: the block grid over the input on page 3, live. Tab chooses a block
// option, + and - step it as the block options panel does (the same values
// and the same value fields of the main screen), the arrows move a cursor
// from block to block, PgUp/PgDn/Home/End pan (the cursor stays in sight),
// z cycles the zoom, Esc or F5 goes back to the main screen; the key line
// at the bottom names them. A resize lays the page out for the new size.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panel_lines.h"
#include "app/terevox.h"
#include "base/paths.h"
#include "preview/source.h"
#include "pixels/unique.h"
#include "preview/text_cells.h"
#include "screen/widget.h"

namespace terevox {

namespace {

constexpr int kMainPage = 0;
constexpr int kTopRows = 2;  // the grid line and the cursor line
constexpr int kTopBack = 1, kTopFore = 15, kCursorFore = 14, kLabelFore = 15, kValueFore = 12;

// What a key does on the preview.
enum class Act : uint8_t { kLeave, kNextOption, kPreviousOption, kStep, kCursor, kPan, kZoom };
struct PreviewKey {
  uint16_t key;
  Act act;
  int a = 0, b = 0;  // kStep: ART and HowMuch; kCursor, kPan: across and down
};
constexpr PreviewKey kPreviewKeys[] = {
    {KEY_ESC, Act::kLeave},
    {KEY_F5, Act::kLeave},
    {pc::KeyWord(pc::kTab), Act::kNextOption},
    {pc::KeyWord(pc::kTab, pc::kShift), Act::kPreviousOption},
    // This page is new: the main keyboard's + and - step as well.
    {KEY_PAD_PLUS, Act::kStep, STEP_UP, 1},
    {KEY_PAD_MINUS, Act::kStep, STEP_DOWN, 1},
    {KEY_ALT_PAD_PLUS, Act::kStep, STEP_UP, 10},
    {KEY_ALT_PAD_MINUS, Act::kStep, STEP_DOWN, 10},
    {pc::KeyWord('=', pc::kShift), Act::kStep, STEP_UP, 1},
    {pc::KeyWord('-'), Act::kStep, STEP_DOWN, 1},
    {pc::KeyWord('=', pc::kAlt), Act::kStep, STEP_UP, 10},
    {pc::KeyWord('-', pc::kAlt), Act::kStep, STEP_DOWN, 10},
    {pc::KeyWord(pc::kLeft), Act::kCursor, -1, 0},
    {pc::KeyWord(pc::kRight), Act::kCursor, 1, 0},
    {pc::KeyWord(pc::kUp), Act::kCursor, 0, -1},
    {pc::KeyWord(pc::kDown), Act::kCursor, 0, 1},
    {pc::KeyWord(pc::kPadLeft), Act::kCursor, -1, 0},
    {pc::KeyWord(pc::kPadRight), Act::kCursor, 1, 0},
    {pc::KeyWord(pc::kPadUp), Act::kCursor, 0, -1},
    {pc::KeyWord(pc::kPadDown), Act::kCursor, 0, 1},
    {pc::KeyWord(pc::kPgUp), Act::kPan, 0, -1},
    {pc::KeyWord(pc::kPgDn), Act::kPan, 0, 1},
    {pc::KeyWord(pc::kHome), Act::kPan, -1, 0},
    {pc::KeyWord(pc::kEnd), Act::kPan, 1, 0},
    {pc::KeyWord(pc::kPadPgUp), Act::kPan, 0, -1},
    {pc::KeyWord(pc::kPadPgDn), Act::kPan, 0, 1},
    {pc::KeyWord(pc::kPadHome), Act::kPan, -1, 0},
    {pc::KeyWord(pc::kPadEnd), Act::kPan, 1, 0},
    {pc::KeyWord('z'), Act::kZoom},
    {pc::KeyWord('z', pc::kShift), Act::kZoom},
};

const PreviewKey* FindPreviewKey(uint16_t key) {
  for (const PreviewKey& k : kPreviewKeys)
    if (k.key == key) return &k;
  return nullptr;
}

// The part of page 3 between the top lines and the key line that the
// window shows now.
constexpr int kKeyLineRows = 1;
preview::Window PictureWindow(Screen& scr) {
  return {std::clamp(scr.platform().VisibleColumns(), 0, kColumns),
          std::max(0, std::min(kRows, scr.platform().VisibleRows()) - kTopRows - kKeyLineRows)};
}
int KeyLineRow(Screen& scr) { return kTopRows + PictureWindow(scr).rows; }

// The key line at the bottom, piece by piece from the left: the keys in
// yellow (a click on one acts as it), what they do in white.
struct KeyLinePiece {
  const char* text;
  bool names_key;
  uint16_t key = 0;  // 0: no click
};
constexpr KeyLinePiece kKeyLine[] = {
    {" ", false},        {"Tab", true, pc::KeyWord(pc::kTab)}, {" option  ", false},
    {"+", true, KEY_PAD_PLUS}, {"/", false},    {"-", true, KEY_PAD_MINUS},     {" step  ", false},
    {"arrows", true},    {" cursor  ", false},  {"PgUp", true, pc::KeyWord(pc::kPgUp)}, {" ", false},
    {"PgDn", true, pc::KeyWord(pc::kPgDn)},     {" ", false}, {"Home", true, pc::KeyWord(pc::kHome)}, {" ", false},
    {"End", true, pc::KeyWord(pc::kEnd)},       {" pan  ", false}, {"z", true, pc::KeyWord('z')}, {" zoom  ", false},
    {"Esc", true, KEY_ESC},  {" back", false},
};

void DrawKeyLine(Screen& scr) {
  const int row = KeyLineRow(scr);
  if (row >= std::min(kRows, scr.platform().VisibleRows())) return;
  scr.PutC(0, row, ' ', kTopBack, kTopFore, kColumns, kRichPage);
  int column = 0;
  for (const KeyLinePiece& piece : kKeyLine) {
    scr.PutString(column, row, piece.text, kTopBack, piece.names_key ? kCursorFore : kTopFore, kRichPage);
    column += static_cast<int>(std::string_view(piece.text).size());
  }
}

// The key a click on the key line stands for; 0 for none.
uint16_t KeyLineKey(Screen& scr, const Event& event) {
  if (!event.IsClick() || event.row != KeyLineRow(scr)) return 0;
  int column = 0;
  for (const KeyLinePiece& piece : kKeyLine) {
    const int width = static_cast<int>(std::string_view(piece.text).size());
    if (event.column >= column && event.column < column + width) return piece.key;
    column += width;
  }
  return 0;
}

// Pixels whose index the layout's bits cannot hold: the listing refuses
// them, so they stand out.
constexpr Rgb kUnfitColour = {255, 0, 255};

// The source's palette with every index the layout cannot hold in the
// unfit colour (an index past the palette shows as colour 0, as it would).
std::vector<Rgb> LayoutPalette(const preview::Source& source, const pixels::LayoutSpec& spec) {
  if (spec.bpp >= 8 || source.palette.empty()) return source.palette;
  std::vector<Rgb> palette(256, kUnfitColour);
  for (size_t i = 0; i < (size_t{1} << spec.bpp); ++i)
    palette[i] = source.palette[i < source.palette.size() ? i : 0];
  return palette;
}

// The picture under the current block options; none when the grid cannot
// be shown.
std::optional<preview::Canvas> CanvasOf(const ProgramState& st, preview::Source& source) {
  const pixels::Grid grid = pixels::Grid::From(st.options.OptionsSettings);
  if (grid.Unviewable()) return std::nullopt;
  // Transparent pixels show as a checkerboard: what the mask keeps.
  return std::optional<preview::Canvas>(std::in_place, grid, *source.bytes, source.length,
                                        LayoutPalette(source, st.options.PixelLayout), st.options.Transparent);
}

// What the top line says of a layout other than chunky, in at most `room`
// cells: its description, cut after its parts that fit.
std::string LayoutText(const ProgramState& st, int room) {
  const pixels::LayoutSpec& spec = st.options.PixelLayout;
  if (spec.kind == pixels::LayoutKind::kChunky || room <= 0) return {};
  const OptionsSettingsRecord& g = st.options.OptionsSettings;
  std::string text = "layout " + pixels::DescribeLayout(spec, std::max<int16_t>(g.BlockSize_X, 0),
                                                         std::max<int16_t>(g.BlockSize_Y, 0));
  while (text.size() > static_cast<size_t>(room) && text.rfind(", ") != std::string::npos) text.resize(text.rfind(", "));
  text.resize(std::min(text.size(), static_cast<size_t>(room)));
  return text;
}

// The block whose pixels hold canvas pixel (x, y), or -1 over a gap or
// past the grid: each row of a block is BlockSize_X positions from its row
// start, a block row may run over several lines.
int64_t BlockAt(const pixels::Grid& g, int64_t x, int64_t y) {
  if (g.Empty() || g.MaxSize <= 0 || x < 0 || y < 0 || x >= g.MaxSize) return -1;
  const int64_t p = y * g.MaxSize + x;
  const int64_t band = p / g.BandStride();
  if (band >= g.BlockNumber_Y) return -1;
  const int64_t in_band = p - band * g.BandStride();
  for (int64_t row = 0; row < g.BlockSize_Y && row * g.MaxSize <= in_band; ++row) {
    const int64_t from_row = in_band - row * g.MaxSize;
    const int64_t z = from_row / g.Pitch();
    if (z < g.BlockNumber_X && from_row - z * g.Pitch() < g.BlockSize_X) return band * g.BlockNumber_X + z;
  }
  return -1;
}

// With --unique on a picture: its distinct blocks, so that the preview can
// mark each block that repeats an earlier one (found once while the options
// stay the same). Empty when not asked or when a pixel does not fit the
// layout (the listing says so).
const pixels::TileSet& RepeatsOf(const ProgramState& st, preview::Source& source) {
  static const pixels::TileSet kNone;
  const pixels::Grid grid = pixels::Grid::From(st.options.OptionsSettings);
  if (st.options.Unique == 0 || !source.IsPicture() || grid.Unviewable()) return kNone;
  return source.repeats.Of(source.body, grid, st.options.PixelLayout, st.options.Unique == 2);
}

bool IsRepeat(const pixels::TileSet& set, int64_t block) {
  return block >= 0 && block < static_cast<int64_t>(set.map.size()) && set.first[set.map[block]] != block;
}

// What the cursor line adds for a block that repeats an earlier one.
std::string RepeatText(const pixels::TileSet& set, int64_t block) {
  if (!IsRepeat(set, block)) return {};
  const uint8_t flips = set.flips.empty() ? 0 : set.flips[static_cast<size_t>(block)];
  constexpr const char* kMirrored[] = {"", " mirrored left-right", " mirrored top-bottom", " mirrored both ways"};
  return ", repeats block " + std::to_string(set.first[set.map[block]]) + kMirrored[flips & 3];
}

// A repeated block's pixels are tinted half way to this colour.
constexpr Rgb kRepeatTint = {0, 170, 255};
constexpr Rgb Tinted(Rgb c) {
  return {static_cast<uint8_t>((c.r + kRepeatTint.r) / 2), static_cast<uint8_t>((c.g + kRepeatTint.g) / 2),
          static_cast<uint8_t>((c.b + kRepeatTint.b) / 2)};
}

// Tints the cells' pixels that lie in a repeated block.
void MarkRepeats(const pixels::TileSet& set, const pixels::Grid& grid, const preview::View& view, int64_t factor,
                 const preview::Window& window, std::vector<preview::HalfCell>& cells) {
  if (set.map.empty()) return;
  for (int r = 0; r < window.rows; ++r)
    for (int c = 0; c < window.cols; ++c) {
      preview::HalfCell& cell = cells[static_cast<size_t>(r) * window.cols + c];
      const int64_t x = view.left + c * factor, y = view.top + int64_t{r} * 2 * factor;
      if (IsRepeat(set, BlockAt(grid, x, y))) cell.top = Tinted(cell.top);
      if (IsRepeat(set, BlockAt(grid, x, y + factor))) cell.bottom = Tinted(cell.bottom);
    }
}

// After a pan, a cursor left out of sight moves to the first block under
// the window (row by row from its top left), so that it is never lost;
// over no block at all it stays.
void CursorIntoSight(preview::View& view, const preview::Canvas& canvas, const preview::Window& window) {
  const pixels::Grid& g = canvas.grid();
  if (g.Empty() || g.MaxSize <= 0) return;
  const int64_t f = preview::Factor(view.zoom, canvas, window);
  const int64_t w = window.PixelWidth() * f, h = window.PixelHeight() * f;
  const auto [x, y] = g.BlockOrigin(view.cursor);
  if (x < view.left + w && x + g.BlockSize_X > view.left && y < view.top + h && y + g.BlockSize_Y > view.top) return;
  for (int64_t sy = 0; sy < window.PixelHeight(); ++sy)
    for (int64_t sx = 0; sx < window.PixelWidth(); ++sx)
      if (const int64_t block = BlockAt(g, view.left + sx * f, view.top + sy * f); block >= 0) {
        view.cursor = block;
        return;
      }
}

// Wheel notches: lines of cells panned by one, and the zoom steps.
constexpr int kWheelRows = 4;
constexpr int kWheelColumns = 8;

// The mouse on the preview: a click puts the block cursor on the block
// under it; the wheel pans (across with Shift, or tilted), with Ctrl it
// zooms in (up) and out (down). False for any other event.
bool PreviewMouse(Terevox& t, Screen& scr, const Event& event) {
  const pixels::Grid grid = pixels::Grid::From(t.st.options.OptionsSettings);
  std::optional<preview::Canvas> canvas = CanvasOf(t.st, t.PreviewSource);
  if (!canvas || (!event.IsClick() && !event.IsWheel())) return false;
  preview::View& view = t.PreviewView;
  const preview::Window window = PictureWindow(scr);
  const int64_t f = preview::Factor(view.zoom, *canvas, window);
  if (event.IsClick()) {
    if (event.row < kTopRows || event.column >= window.cols || event.row - kTopRows >= window.rows) return false;
    const int64_t block = BlockAt(grid, view.left + int64_t{event.column} * f, view.top + int64_t{event.row - kTopRows} * 2 * f);
    if (block < 0) return false;
    view.cursor = block;
    return true;
  }
  using B = Event::Button;
  const bool up = event.button == B::kWheelUp, down = event.button == B::kWheelDown;
  if (event.modifiers & pc::kCtrl) {
    if (!up && !down) return false;
    // In: back along the cycle 1:1, 1:2, 1:4, fit; out: forward, each end kept.
    const preview::Zoom z = view.zoom;
    if (down && z != preview::Zoom::kFit) view.zoom = preview::NextZoom(z);
    if (up && z != preview::Zoom::k1) view.zoom = preview::NextZoom(preview::NextZoom(preview::NextZoom(z)));
    return true;
  }
  const bool across = event.button == B::kWheelLeft || event.button == B::kWheelRight || (event.modifiers & pc::kShift);
  const int sign = (up || event.button == B::kWheelLeft) ? -1 : 1;
  if (across) {
    const int64_t most = std::max<int64_t>(0, canvas->Width() - window.PixelWidth() * f);
    view.left = std::clamp<int64_t>(view.left + sign * kWheelColumns * f, 0, most);
  } else {
    const int64_t most = std::max<int64_t>(0, canvas->Height() - window.PixelHeight() * f);
    view.top = std::clamp<int64_t>(view.top + sign * kWheelRows * 2 * f, 0, most);
  }
  CursorIntoSight(view, *canvas, window);
  return true;
}

// The preview page, the whole screen: a key of its table acts on the view
// or the options and the page is drawn anew; Esc and F5 leave it. The mouse
// moves the cursor, pans and zooms (PreviewMouse).
template <class KeepInSight>
class PreviewPage : public Widget {
 public:
  PreviewPage(Terevox& t, KeepInSight& keep_in_sight)
      : Widget({0, 0, kColumns - 1, kRows - 1}), t_(t), keep_in_sight_(keep_in_sight) {}
  void Draw(Screen& scr) override {
    t_.PreviewShow();
    scr.platform().Present(scr.video());
  }
  Reply Handle(Screen& scr, const Event& event) override {
    // Laid out for the window's size: a new size shows more or fewer pixels.
    if (event.IsResize()) {
      keep_in_sight_();
      return Reply::kRedraw;
    }
    if (const uint16_t key = KeyLineKey(scr, event); key != 0) return Handle(scr, Event::Key(key));
    if (event.IsMouse()) return PreviewMouse(t_, scr, event) ? Reply::kRedraw : Reply::kIgnored;
    const PreviewKey* key = event.IsKey() ? FindPreviewKey(event.key) : nullptr;
    if (key == nullptr) return Reply::kIgnored;
    ProgramState& st = t_.st;
    switch (key->act) {
      case Act::kLeave:
        scr.SetActivePage(kMainPage);
        t_.PreviewSource = {};
        return Reply::kClose;
      case Act::kNextOption:
      case Act::kPreviousOption:
        st.ConvertingSetting = static_cast<int8_t>(
            SETTING_BLOCKSIZE_X + (st.ConvertingSetting - SETTING_BLOCKSIZE_X + (key->act == Act::kNextOption ? 1 : 5)) % 6);
        break;
      case Act::kStep:
        // The panel's own step: its bounds, and its value field on page 0.
        t_.SetSettings(static_cast<int8_t>(key->a), static_cast<int16_t>(key->b));
        keep_in_sight_();
        break;
      case Act::kCursor:
        preview::MoveCursor(t_.PreviewView, pixels::Grid::From(st.options.OptionsSettings), key->a, key->b);
        keep_in_sight_();
        break;
      case Act::kPan:
        if (auto canvas = CanvasOf(st, t_.PreviewSource)) {
          preview::Pan(t_.PreviewView, *canvas, PictureWindow(scr), key->a, key->b);
          CursorIntoSight(t_.PreviewView, *canvas, PictureWindow(scr));
        }
        break;
      case Act::kZoom:
        t_.PreviewView.zoom = preview::NextZoom(t_.PreviewView.zoom);
        keep_in_sight_();
        break;
    }
    return Reply::kRedraw;
  }

 private:
  Terevox& t_;
  KeepInSight& keep_in_sight_;
};

}  // namespace

// The whole of page 3; the platform sends only the cells that changed.
void Terevox::PreviewShow() {
  constexpr int kPage = kRichPage;
  const pixels::Grid grid = pixels::Grid::From(st.options.OptionsSettings);
  scr.PutC(0, 0, ' ', kTopBack, kTopFore, kColumns * kTopRows, kPage);
  const std::string grid_text = preview::GridText(grid);
  scr.PutString(1, 0, grid_text.c_str(), kTopBack, kTopFore, kPage);
  const std::string zoom = std::string("zoom ") + preview::ZoomName(PreviewView.zoom);
  const int zoom_left = kColumns - 1 - static_cast<int>(zoom.size());
  scr.PutString(zoom_left, 0, zoom.c_str(), kTopBack, kTopFore, kPage);
  const int layout_left = 1 + static_cast<int>(grid_text.size()) + 2;
  const std::string layout = LayoutText(st, zoom_left - 2 - layout_left);
  if (!layout.empty()) scr.PutString(layout_left, 0, layout.c_str(), kTopBack, kLabelFore, kPage);

  // Line 2: the cursor's block, then the chosen option as the panel shows it.
  const pixels::TileSet& repeats = RepeatsOf(st, PreviewSource);
  const std::string cursor = preview::CursorText(grid, PreviewView.cursor) + RepeatText(repeats, PreviewView.cursor);
  scr.PutString(1, 1, cursor.c_str(), kTopBack, kCursorFore, kPage);
  st.FormatOptionInfo(st.ConvertingSetting);
  const char* value = st.OptionsInfo.Field(st.ConvertingSetting);
  const std::string label = SettingLabel(st.ConvertingSetting);
  const int value_left = kColumns - 1 - 5;
  scr.PutString(value_left - 1 - static_cast<int>(label.size()), 1, label.c_str(), kTopBack, kLabelFore, kPage);
  if (value != nullptr) scr.PutString(value_left, 1, value, kTopBack, kValueFore, kPage);
  if (scr.platform().RichDepth() <= 16) {
    constexpr char kApproximate[] = "colours approximate";
    scr.PutString(value_left - 2 - static_cast<int>(label.size()) - static_cast<int>(sizeof kApproximate), 1,
                  kApproximate, kTopBack, kTopFore, kPage);
  }

  const preview::Window window = PictureWindow(scr);
  scr.PutC(0, kTopRows, ' ', 0, 7, kColumns * (kRows - kTopRows), kPage);
  DrawKeyLine(scr);
  if (const auto why = grid.Unviewable()) {
    scr.PutString(1, kTopRows + 1, why->c_str(), 0, 7, kPage);
    return;
  }
  std::optional<preview::Canvas> canvas = CanvasOf(st, PreviewSource);
  std::vector<preview::HalfCell> cells;
  if (!preview::Render(*canvas, PreviewView, window, cells)) {
    scr.PutString(1, kTopRows + 1, "ERROR: can't read file.", 0, 7, kPage);
    return;
  }
  MarkRepeats(repeats, grid, PreviewView, preview::Factor(PreviewView.zoom, *canvas, window), window, cells);
  // In text colours a bright pixel can only be a foreground: each cell
  // takes the block that shows its two pixels nearest.
  const bool text_colours = scr.platform().RichDepth() <= 16;
  for (int r = 0; r < window.rows; ++r)
    for (int c = 0; c < window.cols; ++c) {
      const preview::HalfCell& cell = cells[static_cast<size_t>(r) * window.cols + c];
      const preview::TextHalfBlock block = text_colours ? preview::NearestTextHalfBlock(cell.top, cell.bottom)
                                                        : preview::TextHalfBlock{preview::kUpperHalfBlock, cell.top, cell.bottom};
      scr.PutRgb(c, kTopRows + r, block.character, block.fore, block.back);
    }
}

void Terevox::PreviewControl() {
  PreviewPicture = {};
  if (st.TESTDUMMY == 1 && st.options.Remap.on()) {
    // The picture as a run lists it: remapped, or refused as F2 refuses it.
    const std::string path = SystemPath(st.Inputfile);
    if (!PreparedInput(path, PreviewPicture)) return;
    const FileResult opened =
        PreviewPicture.IsPicture()
            ? preview::OpenDecodedSource(path, InputRule::kFileOrDevice, PreviewPicture.picture, PreviewSource)
            : preview::OpenSource(path, InputRule::kFileOrDevice, false, PreviewSource).file;
    if (!opened.ok()) {
      scr.DrawMsgBox("ERROR: can't open file.", MSGBOX_ERROR, opened.error_number);
      return;
    }
  } else if (st.TESTDUMMY == 1) {
    const preview::SourceResult opened =
        preview::OpenSource(SystemPath(st.Inputfile), InputRule::kFileOrDevice, false, PreviewSource);
    if (!opened.file.ok()) {
      scr.DrawMsgBox("ERROR: can't open file.", MSGBOX_ERROR, opened.file.error_number);
      return;
    }
    if (!opened.ok()) {  // as the conversion run shows a broken picture, with its reason
      ShowNote(opened.bad_picture);
      scr.DrawMsgBox("ERROR: bad picture.", MSGBOX_ERROR, EBADMSG);
      return;
    }
  } else {
    preview::EmptySource(PreviewSource);
  }
  // A picture's lines are its width, as F2 takes them: the field follows
  // a picture whose width changed since F3.
  const int64_t width = PreviewSource.body.LineWidth();
  OptionsSettingsRecord& settings = st.options.OptionsSettings;
  if (st.TESTDUMMY == 1 && PreviewSource.IsPicture() && width <= kOptionMax && width != settings.MaxSize) {
    settings.MaxSize = static_cast<int16_t>(width);
    DrawSettingValue(scr, st, SETTING_MAXSIZE);
  }
  auto keep_in_sight = [&] {
    if (auto canvas = CanvasOf(st, PreviewSource)) preview::KeepCursorInSight(PreviewView, *canvas, PictureWindow(scr));
  };
  keep_in_sight();
  PreviewShow();
  scr.SetActivePage(kRichPage);
  PreviewPage<decltype(keep_in_sight)> page(*this, keep_in_sight);
  RunModal(scr, page);
}

}  // namespace terevox
