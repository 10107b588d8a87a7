// The batch command-line parser with arbitrary arguments: it never crashes,
// a usage error names its problem, an accepted command line holds only
// values the program allows, and writing the accepted settings back as a
// canonical command line parses to the same settings.
//
// Input: the arguments, separated by NUL bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "base/cp437.h"

namespace {

using namespace terevox;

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
  const size_t length = strnlen(st.ASM_LabelName, sizeof st.ASM_LabelName);
  if (length > 20) Fail("label longer than 20 characters", args);
  for (size_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(st.ASM_LabelName[i]) < 32) Fail("control character in the label", args);
  for (size_t i = length; i < sizeof st.ASM_LabelName; ++i)
    if (st.ASM_LabelName[i] != 0) Fail("bytes after the label", args);
}

bool SameSettings(const ListingOptions& a, const ListingOptions& b) {
  const OptionsSettingsRecord &x = a.OptionsSettings, &y = b.OptionsSettings;
  return a.ConvertingMode == b.ConvertingMode && a.ConvertingType == b.ConvertingType &&
         a.R_BlkInfo == b.R_BlkInfo && a.R_FileSize == b.R_FileSize && a.R_Date == b.R_Date &&
         a.R_FileName == b.R_FileName && a.R_LabelName == b.R_LabelName && x.BlockSize_X == y.BlockSize_X &&
         x.BlockSize_Y == y.BlockSize_Y && x.BlockSpace == y.BlockSpace && x.BlockNumber_X == y.BlockNumber_X &&
         x.BlockNumber_Y == y.BlockNumber_Y && x.MaxSize == y.MaxSize &&
         std::memcmp(a.ASM_LabelName, b.ASM_LabelName, sizeof a.ASM_LabelName) == 0;
}

// The accepted settings as a command line of long options.
std::vector<std::string> Canonical(const ParsedCommandLine& r) {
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
  out.insert(out.end(), {"--", r.input, r.output});
  return out;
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

  const ParsedCommandLine r = ParseCommandLine(args);
  switch (r.action) {
    case ParsedCommandLine::kUsageError:
      if (r.error.empty()) Fail("usage error without a text", args);
      return 0;
    case ParsedCommandLine::kHelp:
    case ParsedCommandLine::kVersion:
      return 0;
    case ParsedCommandLine::kDecode:
      // A listing back to bytes: both operands, as for a conversion.
      if (r.input.empty() && r.output.empty()) Fail("decode without its operands", args);
      return 0;
    case ParsedCommandLine::kConvert:
      break;
    default:
      Fail("unknown action", args);
  }
  CheckAllowed(r, args);

  const std::vector<std::string> canonical = Canonical(r);
  const std::vector<std::string_view> again_args(canonical.begin(), canonical.end());
  const ParsedCommandLine again = ParseCommandLine(again_args);
  if (again.action != ParsedCommandLine::kConvert) Fail("the canonical form of an accepted line is refused", args);
  if (!SameSettings(r.options, again.options) || again.input != r.input || again.output != r.output)
    Fail("the canonical form parses to other settings", args);
  return 0;
}
