#include "cli/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

#include "base/cp437.h"
#include "build_version.h"
#include "cli/options.h"
#include "cli/picture_input.h"
#include "cli/preview.h"
#include "cli/report.h"
#include "engine/depfile.h"
#include "engine/files.h"
#include "engine/listing.h"
#include "engine/output_file.h"
#include "engine/recipe.h"
#include "engine/text_file.h"
#include "engine/tile_table.h"

namespace terevox {

namespace {

// The input's name for the input-name line, its bytes held in `name`: the
// code page 437 bytes the screen program would have stored for it, or, when
// it has no such form, its bytes as given (`cp437` false, so that a UTF-8
// listing shows them as they are). A control character there (a line feed
// or carriage return in a file name, Ctrl+Z) would end the comment and put
// the rest of the name into the listing as source text; the screen's field
// never takes one. Each shows as "?".
InputName NameForListing(std::string_view path, std::string& name) {
  const bool cp437 = Utf8ToCp437(path, name);
  if (!cp437) name = std::string(path);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return InputName(name, cp437);
}

// `terevox --decode`: one line naming the listing, and for a fault in it
// the line and column.
int RunDecode(const ParsedCommandLine& cmd) {
  const std::string in_name = cmd.input == "-" ? std::string("standard input") : Quoted(cmd.input);
  const std::string out_name = cmd.output == "-" ? std::string("standard output") : Quoted(cmd.output);
  const DecodeResult r = DecodeFile(cmd.input, cmd.output, cmd.decoding);
  if (r.fault) {
    return FailNoting(r.file, "%s:%llu:%llu: %s", in_name.c_str(), static_cast<unsigned long long>(r.line),
                static_cast<unsigned long long>(r.column), OneLine(r.message).c_str());
  }
  // Nothing was written for a listing that shrank: no zeros to speak of.
  if (r.file.failure == FileFailure::kInputShrank)
    return FailNoting(r.file, "%s shrank by %lld bytes during the run", in_name.c_str(),
                      static_cast<long long>(r.file.missing));
  return ReportFileResult(r.file, in_name, out_name);
}

// --help and --version: what cannot be written is an error, as for any
// program whose output is used.
int WriteText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return Fail(1, errno != 0 ? errno : EIO, "write error");
}

// --progress: one line on standard error, rewritten a few times a second.
class ProgressLine : public RunProgress {
 public:
  ~ProgressLine() override {
    if (shown_) std::fputc('\n', stderr);
  }
  void Start(uint64_t total) override {
    total_ = total;
    start_ = last_ = std::chrono::steady_clock::now();
  }
  bool Continue(uint64_t done) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return true;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - std::min(done, total_)) / rate : 0;
    const int percent = total_ > 0 ? static_cast<int>(std::min<uint64_t>(100, done * 100 / total_)) : 100;
    const long whole = static_cast<long>(left + 0.5);
    std::fprintf(stderr, "\r%3d%%  %s  %s/s  %ld:%02ld left\x1b[K", percent, SizeText(done).c_str(),
                 SizeText(static_cast<uint64_t>(rate)).c_str(), whole / 60, whole % 60);
    std::fflush(stderr);
    shown_ = true;
    return true;
  }

 private:
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  bool shown_ = false;
};

// --depfile, after a run that succeeded (`status` 0); a failed run writes
// none and leaves an old one as it was.
int WriteDepfile(const ParsedCommandLine& cmd, int status) {
  if (status != 0 || cmd.depfile.empty()) return status;
  const std::optional<std::string> text = DepfileText(DepfileTarget(cmd), DepfilePrerequisites(cmd));
  return ReportFileResult(WriteTextFile(cmd.depfile, text.value_or("")), "", Quoted(cmd.depfile));
}

int SaveRecipe(const ParsedCommandLine& cmd) {
  return ReportFileResult(WriteTextFile(cmd.save_recipe, RecipeText(cmd)), "", Quoted(cmd.save_recipe));
}

// Whether the run writes its output (or the preview's) to standard output:
// a closed one is refused before any input is opened, which would
// otherwise take its number.
bool WritesStandardOutput(const ParsedCommandLine& cmd) {
  switch (cmd.action) {
    case ParsedCommandLine::kInfo: return true;
    case ParsedCommandLine::kDecode: return cmd.output == "-";
    case ParsedCommandLine::kConvert: return cmd.output == "-" || cmd.preview == "-";
    default: return false;
  }
}

int RunListing(const ParsedCommandLine& cmd, bool stdout_open) {
  ListingDate date;
  if (SourceDateEpoch(date) == EpochSetting::kInvalid) {
    return UsageFail("SOURCE_DATE_EPOCH '%s' is not a number of seconds from 1970 to the end of 9999",
                     OneLine(std::getenv("SOURCE_DATE_EPOCH")).c_str());
  }
  // A broken picture is refused before anything is written.
  ListingOptions options = cmd.options;
  PictureInput picture;
  if (const int status = PrepareInput(cmd, options, picture); status >= 0) return status;
  if (options.SpriteCode != codegen::SpriteTarget::kNone && !picture.used)
    return UsageFail("--sprite-code draws a picture's pixels, and %s is not a picture", Quoted(cmd.input).c_str());
  // The routines' sizes, and so their addresses, follow from the pixels.
  if (const std::string problem = SpriteTableProblem(options, picture.listing.pixels); !problem.empty())
    return UsageFail("%s", problem.c_str());
  // The preview first: when it fails, no listing has been written either.
  if (!cmd.preview.empty()) {
    if (!cmd.output.empty() && cmd.output != "-" && cmd.preview != "-" && SameOutputFile(cmd.preview, cmd.output))
      return ReportFileResult({FileFailure::kSameFile, 0}, Quoted(cmd.preview), Quoted(cmd.output));
    const int status = WritePreview(cmd, picture.used ? &picture.decoded.picture : nullptr);
    if (status != 0 || cmd.output.empty()) return status;
  }

  const std::string in_name = Quoted(cmd.input);
  const bool to_stdout = cmd.output == "-";
  const std::string out_name = to_stdout ? std::string("standard output") : Quoted(cmd.output);
  if (to_stdout && !stdout_open) return Fail(1, EBADF, "%s", out_name.c_str());

  ListingFiles files;
  files.input_path = cmd.input;
  files.output_path = cmd.output;
  files.to_standard_output = to_stdout;
  // Build scripts convert files; a device is refused here.
  files.input_rule = InputRule::kRegularFile;
  files.wait_for_reader = true;  // as `cat > fifo`
  files.jobs = cmd.jobs;
  std::optional<ProgressLine> progress;
  if (cmd.progress && isatty(STDERR_FILENO)) progress.emplace();
  std::string name;
  const FileResult r = ConvertFile(options, files, NameForListing(cmd.input, name), TodayForListing(),
                                   progress ? &*progress : nullptr, picture.used ? &picture.listing : nullptr);
  progress.reset();
  picture::ReleasePixels(picture.decoded.picture);
  return ReportFileResult(r, in_name, out_name);
}

}  // namespace

int RunBatch(int argc, char** argv, std::optional<ListingOptions>& screen) {
  // Before anything is opened: a closed standard output would otherwise be
  // the number the input gets.
  const bool stdout_open = fcntl(STDOUT_FILENO, F_GETFD) >= 0;
  std::vector<std::string_view> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  const ParsedCommandLine cmd = ParseCommandLine(args);
  if (!stdout_open && WritesStandardOutput(cmd)) return Fail(1, EBADF, "standard output");
  switch (cmd.action) {
    case ParsedCommandLine::kHelp: return WriteText(BatchHelp());
    case ParsedCommandLine::kVersion: return WriteText(kBuildVersionText);
    case ParsedCommandLine::kUsageError:
      return UsageFail("%s", cmd.error.c_str());
    case ParsedCommandLine::kDecode: return WriteDepfile(cmd, RunDecode(cmd));
    case ParsedCommandLine::kInfo: return RunInfo(cmd);
    case ParsedCommandLine::kSaveRecipe: return SaveRecipe(cmd);
    case ParsedCommandLine::kScreen: screen = cmd.options; return 0;
    case ParsedCommandLine::kConvert: break;
  }
  return WriteDepfile(cmd, RunListing(cmd, stdout_open));
}

}  // namespace terevox
