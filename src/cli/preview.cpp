/*
 * Renders the block grid over the input's pixels, as half-block text on a terminal or as a PNG.
 * WritePreview opens the source, from an already decoded picture when it is given one, settles the
 * grid, refuses a canvas that is too large, and only then picks the output. Standard output that
 * is a terminal goes to DrawOnTerminal, which scales to the window's width and writes band by
 * band; any other target goes through SafeWrite. A failure ends in a message and a non-zero exit
 * status.
 */
#include "cli/preview.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "base/colour_depth.h"
#include "cli/picture_input.h"
#include "cli/report.h"
#include "engine/safe_write.h"
#include "preview/ansi.h"
#include "preview/png.h"
#include "preview/source.h"

namespace terevox {

namespace {

using preview::Canvas;
using preview::ColourDepth;

// What the terminal shows, decided as for the full-screen preview. An entry
// that cannot be found is taken for 16 colours.
std::optional<ColourDepth> ShownDepth() {
  TerminalColours terminal;
  const char* term = std::getenv("TERM");
  if (term == nullptr || !ReadTerminalColours(term, terminal)) terminal = {true, 16, 256, false};
  switch (DepthOf(terminal, std::getenv("COLORTERM"))) {
    // No colours leaves the switch and gives nullopt, which DrawOnTerminal turns into exit status
    // 1.
    case TerminalDepth::kNone: break;
    case TerminalDepth::k16: return ColourDepth::k16;
    case TerminalDepth::k256: return ColourDepth::k256;
    case TerminalDepth::k24Bit: return ColourDepth::k24Bit;
  }
  return std::nullopt;
}

int TerminalColumns() {
  struct winsize ws {};
  // A terminal may report 0 columns without an ioctl error; 80 stands in for both cases, which
  // also keeps DrawOnTerminal from dividing by zero.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 80;
  return ws.ws_col;
}

// write may take only part of the bytes, so the loop goes on from `done`; a call interrupted by a
// signal is repeated. On false some bytes may already be out, and the callers take the reason from
// errno.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// As image viewers do: scaled down to the terminal's width, never up; the
// grid's line first. Drawn a band of lines at a time.
int DrawOnTerminal(Canvas& canvas, const std::string& in_name) {
  // The view is its colours (the blocks keep them, the rest is dimmed):
  // without any, half blocks would show nothing.
  const std::optional<ColourDepth> shown = ShownDepth();
  if (!shown) {
    const char* term = std::getenv("TERM");
    return Fail(1, 0,
                "cannot draw the preview of %s: the terminal '%s' shows no colours (--preview=FILE.png writes it as "
                "a PNG)",
                in_name.c_str(), OneLine(term != nullptr ? term : "").c_str());
  }
  const ColourDepth depth = *shown;
  // The scale is rounded up so that the picture fits: 1000 pixels on 80 columns give f = 13, hence
  // 77 columns. A cell shows two scaled lines, so 600 lines become 47 and then 24 rows.
  const int64_t f = std::max<int64_t>(1, (canvas.Width() + TerminalColumns() - 1) / TerminalColumns());
  const int cols = static_cast<int>((canvas.Width() + f - 1) / f);
  const int64_t rows = ((canvas.Height() + f - 1) / f + 1) / 2;
  std::string text = preview::GridText(canvas.grid());
  if (depth == ColourDepth::k16) text += " (colours are approximate)";
  if (!WriteAll(STDOUT_FILENO, text + "\n")) return ReportFileResult({FileFailure::kWriteOutput, errno}, in_name, "standard output");
  constexpr int kBand = 64;
  std::vector<preview::HalfCell> cells;
  preview::View view;
  view.cursor = -1;
  for (int64_t row = 0; row < rows; row += kBand) {
    const int band = static_cast<int>(std::min<int64_t>(kBand, rows - row));
    view.top = row * 2 * f;
    if (!preview::RenderAt(canvas, view, f, preview::Window{cols, band}, cells))
      return ReportFileResult({FileFailure::kReadInput, errno}, in_name, "standard output");
    if (!WriteAll(STDOUT_FILENO, preview::AnsiLines(cells, cols, band, depth)))
      return ReportFileResult({FileFailure::kWriteOutput, errno}, in_name, "standard output");
  }
  return 0;
}

}  // namespace

int WritePreview(const ParsedCommandLine& cmd, const picture::Picture* decoded) {
  const ListingOptions& options = cmd.options;
  const std::string &input_path = cmd.input, &target_path = cmd.preview;
  const std::string in_name = Quoted(input_path);
  const bool to_stdout = target_path == "-";
  const std::string out_name = to_stdout ? std::string("standard output") : Quoted(target_path);

  preview::Source source;
  preview::SourceResult opened_input;
  if (decoded != nullptr)
    opened_input.file = preview::OpenDecodedSource(input_path, InputRule::kRegularFile, *decoded, source);
  else
    opened_input = preview::OpenSource(input_path, InputRule::kRegularFile, cmd.raw, source);
  if (!opened_input.file.ok()) return ReportFileResult(opened_input.file, in_name, out_name);
  if (!opened_input.bad_picture.empty()) {
    return Fail(1, 0, "%s: %s", in_name.c_str(), OneLine(opened_input.bad_picture).c_str());
  }
  const OpenedInput& in = source.file;
  pixels::Grid grid = pixels::Grid::From(options.OptionsSettings);
  // A picture's lines are as long as it is wide, as its block listing takes
  // them, whatever the mode: the grid is drawn over its pixels.
  if (source.IsPicture()) {
    if (const int status = RefuseOtherMaxSize(cmd, source.body.LineWidth()); status >= 0) return status;
    grid.MaxSize = source.body.LineWidth();
  }
  Canvas canvas(grid, *source.bytes, source.length, source.palette, options.Transparent);
  // Refused before SafeWrite is reached, so an existing target file is left untouched.
  if (const auto why = preview::TooLarge(canvas)) {
    return Fail(1, 0, "cannot preview %s: %s", in_name.c_str(), why->c_str());
  }
  if (to_stdout && isatty(STDOUT_FILENO)) return DrawOnTerminal(canvas, in_name);

  SafeWriteTarget target;
  target.path = target_path;
  target.to_standard_output = to_stdout;
  target.input_dev = in.dev;
  target.input_ino = in.ino;
  // As for a listing: an ending signal stops the PNG between lines.
  preview::PngResult written;
  // `written` lives outside the lambda because SafeWrite is handed only a bool: whether reading or
  // writing failed, and why, is read from it afterwards.
  const SafeWriteResult safe = SafeWrite(target, [&](SafeOutput& out) {
    SignalWatch watch(out);
    written = preview::WritePng(canvas, out.fd(), &watch);
    return written.ok();
  });
  if (!safe.opened.ok()) return ReportFileResult(OpenFailure(safe.opened), in_name, out_name);
  if (written.failure == preview::PngResult::kInput)
    return ReportFileResult({FileFailure::kReadInput, written.error_number}, in_name, out_name);
  if (!written.ok()) {
    // An error number of 0 means there is no system error to name, so the PNG writer's own reason
    // is shown instead.
    if (written.error_number != 0)
      return ReportFileResult({FileFailure::kWriteOutput, written.error_number}, in_name, out_name);
    return Fail(1, 0, "error writing %s: %s", out_name.c_str(), written.reason.c_str());
  }
  // The PNG can be complete and its commit still fail, so success needs this check too.
  if (safe.commit_error != 0) return ReportFileResult({FileFailure::kWriteOutput, safe.commit_error}, in_name, out_name);
  return 0;
}

}  // namespace terevox
