// The conversion run started with F2: the status field, the run itself and
// the output size field of the main screen.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/background.h"
#include "app/panel_lines.h"
#include "app/terevox.h"
#include "base/paths.h"
#include "compress/compress.h"
#include "engine/compress_options.h"
#include "engine/listing.h"
#include "engine/remap_options.h"
#include "engine/sprite_options.h"
#include "engine/tile_options.h"
#include "engine/tile_table.h"
#include "pixels/prepare.h"
#include "pixels/remap.h"

namespace terevox {

namespace {

constexpr int kMainPage = 0;

const char* FailureText(FileFailure failure) {
  switch (failure) {
    case FileFailure::kOpenInput:
    case FileFailure::kInputNotFile:
    case FileFailure::kReadInput: return "ERROR: can't open file.";
    case FileFailure::kSameFile:
    case FileFailure::kOutputDirectory:
    case FileFailure::kCreateOutput: return "ERROR: can't create file.";
    case FileFailure::kNoSpace:
    case FileFailure::kWriteOutput: return "ERROR: can't write file.";
    case FileFailure::kLength:
    case FileFailure::kPastEnd: return "ERROR: can't open file.";
    case FileFailure::kInputShrank: return "ERROR: input file shrank.";
    case FileFailure::kPixel: return "ERROR: pixel colour too high.";
    case FileFailure::kMapEntry: return "ERROR: map entry too large.";
    case FileFailure::kStreamTooLong: return "ERROR: packed block too long.";
    case FileFailure::kLibrary: return "ERROR: library missing.";
    case FileFailure::kCancelled:
    case FileFailure::kNone: break;
  }
  return nullptr;
}

// The percentage cells left of "working...", in the status bar's colours.
constexpr int kPercentLeft = 64;
constexpr int kPercentCells = 4;

// A run that lasts shows how far it is and takes Esc to cancel; other keys
// typed meanwhile stay queued for the main key loop.
class ScreenProgress : public RunProgress {
 public:
  static constexpr std::chrono::milliseconds kKeyPoll{50};
  explicit ScreenProgress(Screen& scr) : scr_(scr) {}
  void Start(uint64_t total) override {
    total_ = total;
    start_ = std::chrono::steady_clock::now();
    last_ = start_ - kKeyPoll;  // the first buffer already looks for Esc
  }
  bool Continue(uint64_t done) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kKeyPoll) return true;
    last_ = now;
    if (scr_.platform().TakeTypedKey(KEY_ESC)) {
      // No percentage left standing while the run takes back what it wrote.
      scr_.PutC(kPercentLeft, 22, ' ', 1, 1, kPercentCells, kMainPage);
      scr_.platform().Present(scr_.video());
      return false;
    }
    if (now - start_ < std::chrono::milliseconds(500)) return true;
    char text[8];
    const uint64_t percent = total_ > 0 ? std::min<uint64_t>(99, done * 100 / total_) : 99;
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(percent));
    scr_.PutString(kPercentLeft, 22, text, 1, 15, kMainPage);
    scr_.platform().Present(scr_.video());
    return true;
  }

 private:
  Screen& scr_;
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

// Why the sprite options cannot be listed as they are set, as the command
// line says it, or "". A see-through colour alone only marks the preview's
// pixels; compiled sprites draw a picture's pixels.
std::string SpriteSettingsProblem(const ListingOptions& o, bool is_picture) {
  const bool code = o.SpriteCode != codegen::SpriteTarget::kNone;
  if (o.Mask != 1 && !code) return {};
  if (std::string problem = SpriteOptionsProblem(o); !problem.empty()) return problem;
  if (code && !is_picture) return "--sprite-code draws a picture's pixels, and the input is not a picture";
  return {};
}

// The tile set and map options that do not go together, as the command
// line says it, or "": they list a picture's blocks.
std::string TileSettingsProblem(const ListingOptions& o, bool is_picture) {
  if (std::string problem = TileOptionsProblem(o); !problem.empty()) return problem;
  if (o.Unique == 0 && o.TileMap == 0) return {};
  if (!is_picture)
    return std::string(o.Unique != 0 ? "--unique" : "--tilemap") + " takes a picture's blocks, and the input is not a picture";
  return {};
}

// The compression options that do not go together, as the command line
// says it, or "".
std::string CompressSettingsProblem(const ListingOptions& o) {
  if (o.Compress == compress::Format::kNone && o.Decompressor == 0) return {};
  return CompressOptionsProblem(o);
}

// The settings F2 refuses before anything is written, each with its box;
// the reason the command line would give goes to the note line.
struct SettingsCheck {
  const char* box;
  std::string (*problem)(const ListingOptions&, bool is_picture, std::string_view pixels);
  bool noted;
};
constexpr SettingsCheck kSettingsChecks[] = {
    {"ERROR: remap options clash.",
     [](const ListingOptions& o, bool picture, std::string_view) {
       return o.Remap.on() && !picture ? std::string("--remap gives a picture's pixels new indices, and the input is "
                                                     "not a picture")
                                       : std::string();
     },
     true},
    {"ERROR: sprite options clash.",
     [](const ListingOptions& o, bool picture, std::string_view) { return SpriteSettingsProblem(o, picture); }, true},
    {"ERROR: tile options clash.",
     [](const ListingOptions& o, bool picture, std::string_view) { return TileSettingsProblem(o, picture); }, true},
    {"ERROR: compress options clash.",
     [](const ListingOptions& o, bool, std::string_view) { return CompressSettingsProblem(o); }, true},
    // 16-bit routine addresses past 64 KiB would be cut short.
    {"ERROR: addresses need a DD table.",
     [](const ListingOptions& o, bool, std::string_view pixels) { return SpriteTableProblem(o, pixels); }, false},
};

// What a compressed run packed, for the note line.
std::string PackedText(const ListingOptions& o, const FileResult& result) {
  return std::string(compress::FormatName(o.Compress)) + ": " + std::to_string(result.packed) + " of " +
         std::to_string(result.unpacked) + " bytes, packed";
}

// What the note line says after a run that went well: the pixels a remap
// moved, what was packed; "" for neither (the key help stays).
std::string RunText(const ListingOptions& o, const FileResult& result, const ListingPicture& listing) {
  std::string text;
  if (listing.moved >= 0)
    text = "remapped " + std::to_string(listing.moved) + (listing.moved == 1 ? " pixel" : " pixels");
  if (o.Compress != compress::Format::kNone) text += (text.empty() ? "" : "; ") + PackedText(o, result);
  return text;
}

}  // namespace

bool Terevox::PreparedInput(const std::string& path, pixels::PreparedPicture& prepared) {
  const pixels::RemapSettings& remap = st.options.Remap;
  pixels::RemapSettings opened = remap;
  opened.file = remap.on() ? SystemPath(remap.file.c_str()) : std::string();
  prepared = pixels::PreparePicture(path, {.max_size = kOptionMax, .remap = opened});
  switch (prepared.status) {
    case pixels::PreparedPicture::kRaw:
    case pixels::PreparedPicture::kPicture: return true;
    // Unreadable now, though F3 took it: an error, not a listing of raw bytes.
    case pixels::PreparedPicture::kUnreadable:
      scr.DrawMsgBox(FailureText(FileFailure::kOpenInput), MSGBOX_ERROR, prepared.error_number);
      return false;
    // A run needs the picture's indices (block mode, the pixels listing, a
    // palette), and a picture without any (true colour, damaged) has none.
    case pixels::PreparedPicture::kBad:
      ShowNote(prepared.error);
      scr.DrawMsgBox("ERROR: bad picture.", MSGBOX_ERROR, EBADMSG);
      return false;
    // The command line's message, with the names as the screen has them.
    case pixels::PreparedPicture::kBadPalette:
    case pixels::PreparedPicture::kColourMissing:
      ShowNote(pixels::RemapFailureText(prepared, "'" + std::string(st.Inputfile) + "'", "'" + remap.file + "'"));
      scr.DrawMsgBox(prepared.status == pixels::PreparedPicture::kBadPalette ? "ERROR: bad palette file."
                                                                               : "ERROR: colour missing.",
                     MSGBOX_ERROR, EBADMSG);
      return false;
  }
  return false;
}

void Terevox::StartConverting() {
  // A label the chosen syntax does not take as a name would not assemble:
  // nothing is written.
  const std::string_view label = st.options.ASM_LabelName;
  if (!label.empty() && !CheckName(st.options.ListingSyntax, label).ok()) {
    scr.DrawMsgBox("ERROR: label not valid.", MSGBOX_ERROR, EINVAL);
    return;
  }
  // 16-bit block addresses past 64 KiB would be cut short.
  if (!TileTableProblem(st.options).empty()) {
    scr.DrawMsgBox("ERROR: addresses need a DD table.", MSGBOX_ERROR, EINVAL);
    return;
  }
  // The remap's options go together before its palette is read, as on
  // the command line.
  if (const std::string why = RemapOptionsProblem(st.options); !why.empty()) {
    ShowNote(why);
    scr.DrawMsgBox("ERROR: remap options clash.", MSGBOX_ERROR, EINVAL);
    return;
  }
  ShowStatus(STATUS_WORKING);
  scr.platform().Present(scr.video());

  // Line 3 shows the name upper-cased on a copy: on this case-sensitive file
  // system Inputfile must keep the path as typed for the next run.
  ListingFiles files;
  files.input_path = SystemPath(st.Inputfile);
  files.output_path = SystemPath(st.Outputfile);
  // A picture is decoded anew for the run (it may have changed since F3);
  // the extra options apply to pictures only. Its width is MaxSize, as on
  // the command line: the field follows a picture that changed its width.
  const bool needs_picture = st.options.ConvertingMode == MODE_BLOCK || st.options.ListPixels == 1 ||
                             st.options.PaletteOut != PALETTE_NONE;
  pixels::PreparedPicture prepared;
  if (needs_picture && !PreparedInput(files.input_path, prepared)) {
    ShowStatus(STATUS_READY);
    return;
  }
  if (needs_picture) {
    const int16_t shown = st.options.OptionsSettings.MaxSize;
    InputIsPicture = pixels::TakeMaxSize(prepared, st.options.OptionsSettings);
    if (st.options.OptionsSettings.MaxSize != shown) DrawSettingValue(scr, st, SETTING_MAXSIZE);
  }
  ListingOptions options = st.options;
  const bool is_picture = prepared.IsPicture();
  if (options.ConvertingMode == MODE_BLOCK && prepared.TooWide()) {
    scr.DrawMsgBox("ERROR: picture too wide.", MSGBOX_ERROR, EBADMSG);
    ShowStatus(STATUS_READY);
    return;
  }
  ListingPicture listing;
  if (is_picture) {
    listing.pixels = prepared.Indices();
    listing.width = prepared.picture.width;
    listing.palette = prepared.palette;
    if (options.Remap.nearest) listing.moved = prepared.remapped.moved;
  } else {
    options.PaletteOut = PALETTE_NONE;
    options.ListPixels = 0;
  }
  if (SettingsRefused(options, is_picture, listing.pixels)) {
    ShowStatus(STATUS_READY);
    return;
  }
  ScreenProgress progress(scr);
  const FileResult result =
      ConvertFile(options, files, st.Inputfile, TodayForListing(), &progress, is_picture ? &listing : nullptr);
  scr.PutC(kPercentLeft, 22, ' ', 1, 1, kPercentCells, kMainPage);
  if (result.failure == FileFailure::kCancelled) ShowNote("run cancelled: the output is as it was");
  if (const std::string text = result.ok() ? RunText(options, result, listing) : ""; !text.empty()) ShowNote(text);
  if (const char* text = FailureText(result.failure)) scr.DrawMsgBox(text, MSGBOX_ERROR, result.error_number);

  ShowOutputFileSize();
  ShowStatus(STATUS_READY);
}

bool Terevox::SettingsRefused(const ListingOptions& options, bool is_picture, std::string_view pixels) {
  for (const SettingsCheck& check : kSettingsChecks) {
    const std::string why = check.problem(options, is_picture, pixels);
    if (why.empty()) continue;
    if (check.noted) ShowNote(why);
    scr.DrawMsgBox(check.box, MSGBOX_ERROR, EINVAL);
    return true;
  }
  return false;
}

void Terevox::ShowNote(const std::string& text) {
  // Up to the percentage cells; a longer text ends in "...".
  constexpr size_t kRoom = kPercentLeft - kKeyHelpLeft;
  scr.PutC(kKeyHelpLeft, kKeyHelpTop, ' ', 1, 1, static_cast<int>(kRoom), kMainPage);
  NoteShown = !text.empty();
  if (!NoteShown) {
    scr.PutString(kKeyHelpLeft, kKeyHelpTop, kKeyHelp, 1, kAttrKeyHelp & 0x0F, kMainPage);
    return;
  }
  std::string shown = text.size() <= kRoom ? text : text.substr(0, kRoom - 3) + "...";
  scr.PutString(kKeyHelpLeft, kKeyHelpTop, shown.c_str(), 1, 14, kMainPage);
}

void Terevox::ShowStatus(int8_t ART) {
  scr.PutC(69, 22, ' ', 1, 1, 10, kMainPage);
  if (ART == STATUS_READY) scr.PutString(71, 22, "ready...", 1, 4, kMainPage);
  if (ART == STATUS_WORKING) scr.PutString(69, 22, "working...", 1, 132, kMainPage);
}

void Terevox::ShowOutputFileSize() {
  scr.PutC(15, 10, ' ', 7, 12, 19, kMainPage);
  // No output chosen yet (F2 before F4), or none there after a failed run:
  // no file, so no size to show.
  int64_t length = 0;
  if (st.Outputfile[0] == '\0' || !FileLength(SystemPath(st.Outputfile), length).ok()) {
    st.OutputfileLength[0] = '\0';
    return;
  }
  std::snprintf(st.OutputfileLength, sizeof st.OutputfileLength, "%" PRId64 " byte", length);
  scr.PutString(15, 10, st.OutputfileLength, 7, 12, kMainPage);
}

}  // namespace terevox
