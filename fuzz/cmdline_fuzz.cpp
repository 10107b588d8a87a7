// The batch command-line parser with arbitrary arguments: it never crashes,
// a usage error names its problem, an accepted command line holds only
// values the program allows, and writing the accepted settings back as a
// canonical command line parses to the same action and settings, whatever
// the action (a listing, --decode, --info), and so does the recipe of the
// accepted settings read back.
//
// Input: the arguments, separated by NUL bytes; the same bytes are also the
// text of a recipe, whose words are parsed as the command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "base/cp437.h"
#include "engine/recipe.h"

namespace {

using namespace terevox;

// Prints each argument in brackets, so empty arguments and embedded spaces stay visible, then
// aborts so that the fuzzer keeps the input as a crash. The precision in `%.*s` is needed because
// a string_view carries no terminating NUL.
[[noreturn]] void Fail(const char* what, const std::vector<std::string_view>& args) {
  std::fprintf(stderr, "%s; arguments:", what);
  for (std::string_view a : args) std::fprintf(stderr, " [%.*s]", static_cast<int>(a.size()), a.data());
  std::fprintf(stderr, "\n");
  abort();
}

void CheckAllowed(const ParsedCommandLine& r, const std::vector<std::string_view>& args) {
  const ListingOptions& st = r.options;
  if (st.ConvertingMode != MODE_WHOLEFILE && st.ConvertingMode != MODE_BLOCK) Fail("mode", args);
  if (st.ConvertingType < TYPE_BYTE || st.ConvertingType > TYPE_DWORD) Fail("type", args);
  for (int8_t s : {st.R_BlkInfo, st.R_FileSize, st.R_Date, st.R_FileName, st.R_LabelName})
    if (s != 0 && s != 1) Fail("remark switch", args);
  const OptionsSettingsRecord& o = st.OptionsSettings;
  for (int16_t v : {o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y, o.MaxSize})
    if (v < 0 || v > kOptionMax) Fail("block option outside 0-9999", args);
  const size_t length = st.ASM_LabelName.size();
  if (length > 20) Fail("label longer than 20 characters", args);
  for (size_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(st.ASM_LabelName[i]) < 32) Fail("control character in the label", args);
  if (static_cast<int>(st.ListingSyntax) >= kSyntaxCount) Fail("syntax", args);
  for (int8_t s : {st.CrLf, st.TileLabels, st.TileTableDD, st.ListPixels})
    if (s != 0 && s != 1) Fail("switch", args);
  if (st.TileTableDD == 1 && st.TileLabels != 1) Fail("--tile-table without --tile-labels", args);
  if (st.ListOffset < -1 || st.ListLength < -1) Fail("negative offset or length", args);
  if (st.PaletteOut != PALETTE_NONE && st.PaletteOut != PALETTE_VGA && st.PaletteOut != PALETTE_RGB)
    Fail("palette", args);
  if (r.jobs != 0 && (r.jobs < 1 || r.jobs > kMaxJobs)) Fail("jobs", args);
}

bool SameSettings(const ParsedCommandLine& p, const ParsedCommandLine& q) {
  const ListingOptions &a = p.options, &b = q.options;
  const OptionsSettingsRecord &x = a.OptionsSettings, &y = b.OptionsSettings;
  const DecodeOptions &d = p.decoding, &e = q.decoding;
  return a.ConvertingMode == b.ConvertingMode && a.ConvertingType == b.ConvertingType &&
         a.R_BlkInfo == b.R_BlkInfo && a.R_FileSize == b.R_FileSize && a.R_Date == b.R_Date &&
         a.R_FileName == b.R_FileName && a.R_LabelName == b.R_LabelName && x.BlockSize_X == y.BlockSize_X &&
         x.BlockSize_Y == y.BlockSize_Y && x.BlockSpace == y.BlockSpace && x.BlockNumber_X == y.BlockNumber_X &&
         x.BlockNumber_Y == y.BlockNumber_Y && x.MaxSize == y.MaxSize &&
         a.ASM_LabelName == b.ASM_LabelName &&
         a.ListingSyntax == b.ListingSyntax && a.CrLf == b.CrLf && a.TileLabels == b.TileLabels &&
         a.TileTableDD == b.TileTableDD && a.ListOffset == b.ListOffset && a.ListLength == b.ListLength &&
         a.PaletteOut == b.PaletteOut && a.ListPixels == b.ListPixels && d.syntax_given == e.syntax_given &&
         d.syntax == e.syntax && d.radix16 == e.radix16 && p.decode == q.decode && p.preview == q.preview &&
         p.progress == q.progress && p.jobs == q.jobs && p.raw == q.raw && p.info == q.info &&
         p.input == q.input && p.output == q.output;
}

// The accepted settings as a command line of long options.
std::vector<std::string> Canonical(const ParsedCommandLine& r) {
  if (r.decode) {  // --decode takes no listing option
    std::vector<std::string> out = {"--decode"};
    if (r.decoding.syntax_given) out.push_back(std::string("--syntax=") + SyntaxOf(r.decoding.syntax).name);
    if (r.decoding.radix16) out.push_back("--radix=16");
    out.insert(out.end(), {"--", r.input, r.output});
    return out;
  }
  const ListingOptions& st = r.options;
  const OptionsSettingsRecord& o = st.OptionsSettings;
  std::vector<std::string> out = {
      st.ConvertingMode == MODE_BLOCK ? "--mode=block" : "--mode=whole",
      st.ConvertingType == TYPE_BYTE ? "--type=byte" : st.ConvertingType == TYPE_WORD ? "--type=word" : "--type=dword",
      "--blocksize-x=" + std::to_string(o.BlockSize_X),
      "--blocksize-y=" + std::to_string(o.BlockSize_Y),
      "--blockspace=" + std::to_string(o.BlockSpace),
      "--blocknumber-x=" + std::to_string(o.BlockNumber_X),
      "--blocknumber-y=" + std::to_string(o.BlockNumber_Y),
      "--maxsize=" + std::to_string(o.MaxSize),
      "--label=" + Cp437ToUtf8(st.ASM_LabelName),
  };
  if (st.R_BlkInfo == 0) out.push_back("--no-blkinfo");
  if (st.R_FileSize == 0) out.push_back("--no-filesize");
  if (st.R_Date == 0) out.push_back("--no-date");
  if (st.R_FileName == 0) out.push_back("--no-filename");
  if (st.R_LabelName == 0) out.push_back("--no-label");
  // --syntax also chooses what --decode reads: given or not, never implied.
  if (r.decoding.syntax_given) out.push_back(std::string("--syntax=") + SyntaxOf(st.ListingSyntax).name);
  if (st.CrLf == 1) out.push_back("--crlf");
  // --tile-table only goes with --tile-labels.
  if (st.TileLabels == 1)
    out.insert(out.end(), {"--tile-labels", st.TileTableDD == 1 ? "--tile-table=dd" : "--tile-table=dw"});
  if (st.ListOffset >= 0) out.push_back("--offset=" + std::to_string(st.ListOffset));
  if (st.ListLength >= 0) out.push_back("--length=" + std::to_string(st.ListLength));
  if (st.PaletteOut != PALETTE_NONE) out.push_back(st.PaletteOut == PALETTE_VGA ? "--palette=vga" : "--palette=rgb");
  if (st.ListPixels == 1) out.push_back("--pixels");
  if (r.raw) out.push_back("--raw");
  if (!r.preview.empty()) out.push_back("--preview=" + r.preview);
  if (r.progress) out.push_back("--progress");
  if (r.jobs != 0) out.push_back("--jobs=" + std::to_string(r.jobs));
  if (r.decode) out.push_back("--decode");
  if (r.info) out.push_back("--info");
  // --info takes INPUT alone; a preview alone has no OUTPUT, an empty one.
  out.insert(out.end(), {"--", r.input});
  if (r.action != ParsedCommandLine::kInfo) out.push_back(r.output);
  return out;
}

// The recipe of the accepted settings, with the operands after it.
std::vector<std::string> FromRecipe(const ParsedCommandLine& r, const std::vector<std::string_view>& args) {
  const RecipeWords words = SplitRecipe(RecipeText(r));
  if (!words.error.empty()) Fail("a saved recipe does not split", args);
  std::vector<std::string> out;
  for (const RecipeWord& w : words.words) out.push_back(w.text);
  out.insert(out.end(), {"--", r.input});
  if (r.action != ParsedCommandLine::kInfo) out.push_back(r.output);
  return out;
}

void Check(const std::vector<std::string_view>& args) {
  // A recipe would be read from wherever the fuzzer runs.
  for (std::string_view a : args) {
    if (a == "--") break;
    if (!a.empty() && a[0] == '@') return;
  }
  const ParsedCommandLine r = ParseCommandLine(args);
  switch (r.action) {
    case ParsedCommandLine::kUsageError:
      if (r.error.empty()) Fail("usage error without a text", args);
      return;
    case ParsedCommandLine::kHelp:
    case ParsedCommandLine::kVersion:
      return;
    case ParsedCommandLine::kDecode:
      // A listing back to bytes: both operands, as for a conversion (empty
      // names are operands too; opening them fails with the file's name),
      // which the round trip below checks.
      if (!r.decode) Fail("decode action without --decode", args);
      break;
    case ParsedCommandLine::kInfo:
      if (!r.info) Fail("info action without --info", args);
      break;
    case ParsedCommandLine::kSaveRecipe:
      if (r.save_recipe.empty()) Fail("save action without --save-recipe", args);
      CheckAllowed(r, args);
      return;
    case ParsedCommandLine::kScreen:
      Fail("the full-screen program without a recipe", args);
    case ParsedCommandLine::kConvert:
      break;
  }
  CheckAllowed(r, args);

  for (const std::vector<std::string>& form : {Canonical(r), FromRecipe(r, args)}) {
    const std::vector<std::string_view> again_args(form.begin(), form.end());
    const ParsedCommandLine again = ParseCommandLine(again_args);
    if (again.action != r.action) Fail("the canonical form of an accepted line is refused or does another thing", args);
    if (!SameSettings(r, again)) Fail("the canonical form parses to other settings", args);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  if (!text.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\0', start);
      args.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  Check(args);

  const RecipeWords recipe = SplitRecipe(text);
  if (!recipe.error.empty() &&
      (recipe.error_line < 1 || (!recipe.words.empty() && recipe.error_line < recipe.words.back().line)))
    Fail("a recipe's error names no line, or one before its last word", args);
  if (recipe.error.empty()) {
    std::vector<std::string_view> words;
    for (const RecipeWord& w : recipe.words) words.push_back(w.text);
    Check(words);
  }
  return 0;
}
