#include "cli/picture_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/report.h"
#include "engine/files.h"
#include "pixels/remap.h"

namespace terevox {

namespace {

// Gives a broken picture's message; false for anything else.
bool ReportBad(const pixels::PreparedPicture& d, const std::string& path) {
  if (d.status == pixels::PreparedPicture::kUnreadable)
    Report(d.error_number, "cannot read %s", Quoted(path).c_str());
  else if (d.status == pixels::PreparedPicture::kBad)
    Report(0, "%s: %s", Quoted(path).c_str(), d.error.c_str());
  else
    return false;
  return true;
}

}  // namespace

int PrepareInput(const ParsedCommandLine& cmd, ListingOptions& options, PictureInput& in) {
  const bool wants_palette = options.PaletteOut != PALETTE_NONE;
  const bool wants_pixels = options.ConvertingMode == MODE_BLOCK || options.ListPixels == 1;
  if (cmd.raw || (!wants_palette && !wants_pixels)) return -1;
  // --remap gives a picture (true colour too) the indices of its palette.
  const pixels::RemapSettings& remap = options.Remap;
  in.decoded = pixels::PreparePicture(cmd.input, {.max_size = kOptionMax, .remap = remap});
  const pixels::PreparedPicture& d = in.decoded;
  // An input that cannot be opened is the listing run's to report; one that
  // failed here only (a read error, a passing lack of descriptors) is not
  // listed as raw bytes instead.
  if (d.status == pixels::PreparedPicture::kUnreadable) {
    OpenedInput opened;
    if (!OpenInput(cmd.input, InputRule::kRegularFile, opened).ok()) return -1;
  }
  if (ReportBad(d, cmd.input)) return 1;
  if (d.status == pixels::PreparedPicture::kRaw) {
    // Block mode on raw bytes, as always.
    const bool tiles = options.Unique != 0;
    if (!wants_palette && options.ListPixels == 0 && !remap.on() && !tiles) return -1;
    // A directory or device is the listing run's to refuse, as any input.
    OpenedInput opened;
    if (!OpenInput(cmd.input, InputRule::kRegularFile, opened).ok()) return -1;
    return UsageFail("%s is no picture: %s takes a PCX, BMP, PNG, GIF or IFF file", Quoted(cmd.input).c_str(),
                     remap.on()         ? "--remap"
                     : tiles            ? "--unique"
                     : wants_palette    ? "--palette"
                                        : "--pixels");
  }
  if (d.status == pixels::PreparedPicture::kBadPalette || d.status == pixels::PreparedPicture::kColourMissing)
    return Fail(1, 0, "%s", pixels::RemapFailureText(d, Quoted(cmd.input), Quoted(remap.file)).c_str());
  if (remap.nearest) in.listing.moved = d.remapped.moved;
  const picture::Picture& p = d.picture;
  if (options.ConvertingMode == MODE_BLOCK && d.TooWide()) {
    return Fail(1, 0, "%s: the picture is %u pixels wide, block mode takes at most %d", Quoted(cmd.input).c_str(),
                p.width, kOptionMax);
  }
  // Block mode reads a picture's lines as they are, as the screen does.
  if (options.ConvertingMode == MODE_BLOCK) {
    if (const int status = RefuseOtherMaxSize(cmd, p.width); status >= 0) return status;
    pixels::TakeMaxSize(d, options.OptionsSettings);
  }
  in.listing.pixels = d.Indices();
  in.listing.width = p.width;
  in.listing.palette = d.palette;
  in.used = true;
  return -1;
}

int RefuseOtherMaxSize(const ParsedCommandLine& cmd, int64_t width) {
  const int max_size = cmd.options.OptionsSettings.MaxSize;
  if (!cmd.max_size_given || max_size == width) return -1;
  return UsageFail("--maxsize %d does not fit %s: a picture's lines are its width, %lld pixels (leave --maxsize out)",
                   max_size, Quoted(cmd.input).c_str(), static_cast<long long>(width));
}

int RunInfo(const ParsedCommandLine& cmd) {
  const pixels::PreparedPicture d = pixels::PreparePicture(cmd.input, {.raw = cmd.raw, .max_size = kOptionMax});
  if (d.status == pixels::PreparedPicture::kUnreadable) {
    return Fail(1, d.error_number, "cannot open %s", Quoted(cmd.input).c_str());
  }
  if (ReportBad(d, cmd.input)) return 1;
  std::string text = OneLine(cmd.input) + ": ";
  char line[160];
  if (d.status == pixels::PreparedPicture::kRaw) {
    // What a listing would take: a directory or device is refused as there.
    OpenedInput opened;
    if (const FileResult r = OpenInput(cmd.input, InputRule::kRegularFile, opened); !r.ok())
      return ReportFileResult(r, Quoted(cmd.input), {});
    std::snprintf(line, sizeof line, "raw, %lld bytes, MaxSize %d\n", static_cast<long long>(opened.length),
                  cmd.options.OptionsSettings.MaxSize);
  } else {
    const picture::Picture& p = d.picture;
    if (d.TooWide())
      std::snprintf(line, sizeof line, "%s, too wide for block mode (MaxSize at most %d)\n",
                    picture::Describe(p).c_str(), kOptionMax);
    else
      std::snprintf(line, sizeof line, "%s, MaxSize %lld\n", picture::Describe(p).c_str(),
                    static_cast<long long>(d.MaxSize));
  }
  text += line;
  errno = 0;
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return ReportFileResult({FileFailure::kWriteOutput, errno != 0 ? errno : EIO}, Quoted(cmd.input), "standard output");
}

}  // namespace terevox
