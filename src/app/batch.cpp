/*
 * Runs one conversion from the command line without opening the screen. RunBatch passes the
 * arguments to ParseCommandLine, which looks options up in kOptions, has Apply store their values
 * and leaves an action that says whether to print help, version or an error, or to convert. No
 * file is opened before the whole line has parsed, so a usage error leaves the output untouched.
 * ConvertFile gets the paths as typed; NameForListing and OneLine alter only copies, one for the
 * listing and others for messages.
 */
#include "app/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "build_version.h"
#include "engine/listing.h"

namespace terevox {

// The defaults in parentheses are plain text; the values really used come from SetDefaultOptions,
// so a change there must be repeated here. A new option needs an Opt value, a kOptions row, a case
// in Apply and a line in this text.
const char kBatchHelp[] =
    "Usage: terevox                          the full-screen program\n"
    "       terevox [OPTIONS] INPUT OUTPUT   write the listing of INPUT to OUTPUT\n"
    "                                        (\"-\" = standard output)\n"
    "\n"
    "  -m, --mode=whole|block     converting mode (whole)\n"
    "  -t, --type=byte|word|dword source type (byte)\n"
    "      --blocksize-x=N        bytes per block row (32)\n"
    "      --blocksize-y=N        rows per block (32)\n"
    "      --blockspace=N         gap between blocks (1)\n"
    "      --blocknumber-x=N      blocks per band (5)\n"
    "      --blocknumber-y=N      bands (5)\n"
    "      --maxsize=N            picture line length in bytes (320)\n"
    "                             (each N 0-9999)\n"
    "  -l, --label=NAME           label name, at most 20 characters (empty)\n"
    "      --no-blkinfo           no block-geometry remark lines\n"
    "      --no-filesize          no input-size remark line\n"
    "      --no-date              no date remark line\n"
    "      --no-filename          no input-name remark line\n"
    "      --no-label             no LABEL line\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "\n"
    "The date line shows the UTC date of SOURCE_DATE_EPOCH when it is set,\n"
    "otherwise today's date.\n";

namespace {

// The input's name for the input-name line: the code page 437 bytes the
// screen program would have stored for it (raw bytes when it has no such
// form). A control character there (a line feed or carriage return in a
// file name, Ctrl+Z) would end the comment and put the rest of the name into
// the listing as source text; the screen's field never takes one. Each shows
// as "?".
std::string NameForListing(std::string_view path) {
  // The raw bytes replace whatever a failed conversion may have left in name, so the two forms
  // never mix.
  std::string name;
  if (!Utf8ToCp437(path, name)) name = std::string(path);
  // The cast matters where char is signed: bytes from 128 up would be negative, pass as less than
  // 32 and turn every accented letter into "?".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return name;
}

enum class Opt { kMode, kType, kBlockSizeX, kBlockSizeY, kBlockSpace, kBlockNumberX, kBlockNumberY, kMaxSize,
                 kLabel, kNoBlkInfo, kNoFileSize, kNoDate, kNoFileName, kNoLabel, kHelp, kVersion };

// One accepted option. A short_name of 0 means it has a long form only, and takes_value decides
// whether the parser looks for a value or refuses one given with "=".
struct OptionDef {
  const char* name;
  char short_name;
  bool takes_value;
  Opt opt;
};

constexpr OptionDef kOptions[] = {
    {"mode", 'm', true, Opt::kMode},
    {"type", 't', true, Opt::kType},
    {"blocksize-x", 0, true, Opt::kBlockSizeX},
    {"blocksize-y", 0, true, Opt::kBlockSizeY},
    {"blockspace", 0, true, Opt::kBlockSpace},
    {"blocknumber-x", 0, true, Opt::kBlockNumberX},
    {"blocknumber-y", 0, true, Opt::kBlockNumberY},
    {"maxsize", 0, true, Opt::kMaxSize},
    {"label", 'l', true, Opt::kLabel},
    {"no-blkinfo", 0, false, Opt::kNoBlkInfo},
    {"no-filesize", 0, false, Opt::kNoFileSize},
    {"no-date", 0, false, Opt::kNoDate},
    {"no-filename", 0, false, Opt::kNoFileName},
    {"no-label", 0, false, Opt::kNoLabel},
    {"help", 'h', false, Opt::kHelp},
    {"version", 'V', false, Opt::kVersion},
};

// Applies one option; false with `error` set when its value is bad.
bool Apply(const OptionDef& def, std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  // Settings go straight into r, so an option given twice keeps its last value: "-t byte -t word"
  // gives word.
  ListingOptions& st = r.options;
  auto number = [&](int16_t& field) {
    // Decimal digits only; leading zeros as in the panel's "00032" are fine.
    bool ok = !value.empty();
    int n = 0;
    for (char c : value) {
      // Testing n before each digit stops it growing once it has passed the limit, so a long row
      // of digits cannot overflow the int. With "123456", n reaches 12345, the 6 then fails the
      // test and n stays there.
      ok = ok && c >= '0' && c <= '9' && n <= kOptionMax;
      if (ok) n = n * 10 + (c - '0');
    }
    // The loop tests n only before a digit is added, so the last digit needs this check: "12345"
    // leaves the loop with ok still true and is refused here.
    ok = ok && n <= kOptionMax;
    if (!ok) {
      r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (a number 0-9999)";
      return false;
    }
    // The cast loses nothing, since 9999 is well within an int16_t. A refused value returns
    // earlier and leaves the field as it was.
    field = static_cast<int16_t>(n);
    return true;
  };
  OptionsSettingsRecord& o = st.OptionsSettings;
  switch (def.opt) {
    case Opt::kMode:
      if (value == "whole") st.ConvertingMode = MODE_WHOLEFILE;
      else if (value == "block") st.ConvertingMode = MODE_BLOCK;
      else {
        r.error = "invalid mode '" + std::string(value) + "' (whole or block)";
        return false;
      }
      return true;
    case Opt::kType:
      if (value == "byte") st.ConvertingType = TYPE_BYTE;
      else if (value == "word") st.ConvertingType = TYPE_WORD;
      else if (value == "dword") st.ConvertingType = TYPE_DWORD;
      else {
        r.error = "invalid type '" + std::string(value) + "' (byte, word or dword)";
        return false;
      }
      return true;
    case Opt::kBlockSizeX: return number(o.BlockSize_X);
    case Opt::kBlockSizeY: return number(o.BlockSize_Y);
    case Opt::kBlockSpace: return number(o.BlockSpace);
    case Opt::kBlockNumberX: return number(o.BlockNumber_X);
    case Opt::kBlockNumberY: return number(o.BlockNumber_Y);
    case Opt::kMaxSize: return number(o.MaxSize);
    case Opt::kLabel: {
      // The listing is code page 437: a character without a byte there
      // could only be written as foreign bytes.
      std::string label;
      if (!Utf8ToCp437(value, label)) {
        r.error = "label '" + std::string(value) + "' has a character that code page 437 lacks";
        return false;
      }
      // The length is counted after the conversion, where one character is one byte. An umlaut
      // takes two bytes in UTF-8 but counts once here.
      if (label.size() > 20) {
        r.error = "label '" + std::string(value) + "' is longer than 20 characters";
        return false;
      }
      for (char c : label) {
        if (static_cast<unsigned char>(c) < 32) {
          r.error = "label contains a control character";
          return false;
        }
      }
      // Clearing the field first keeps the end of an earlier label from showing through: "-l
      // PICTURE -l AB" must leave just AB. An empty value is accepted and clears the label.
      std::memset(st.ASM_LabelName, 0, sizeof st.ASM_LabelName);
      std::memcpy(st.ASM_LabelName, label.data(), label.size());
      return true;
    }
    case Opt::kNoBlkInfo: st.R_BlkInfo = 0; return true;
    case Opt::kNoFileSize: st.R_FileSize = 0; return true;
    case Opt::kNoDate: st.R_Date = 0; return true;
    case Opt::kNoFileName: st.R_FileName = 0; return true;
    case Opt::kNoLabel: st.R_LabelName = 0; return true;
    // Help and version only set the action; the parser sees that it is no longer kConvert and
    // stops there.
    case Opt::kHelp: r.action = ParsedCommandLine::kHelp; return true;
    case Opt::kVersion: r.action = ParsedCommandLine::kVersion; return true;
  }
  return true;
}

// A message on stderr is one line: a control character of a name or value
// given on the command line (a line feed in a file name) shows as "?".
std::string OneLine(std::string text) {
  // Byte 127 is replaced here too, unlike in NameForListing, because this text goes to a terminal,
  // where it is a control character.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == '\x7f') c = '?';
  return text;
}

// Starts from a fresh result, so settings stored before the error do not travel with it. Every
// parser error passes through here, which is what keeps the message on one line whatever the
// argument contained.
ParsedCommandLine Usage(std::string error) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kUsageError;
  r.error = OneLine(std::move(error));
  return r;
}

}  // namespace

// Reads the arguments from left to right, with options and operands in any mixture. The first
// error ends the parsing, and so does help or version: "--help --bad" shows the help, while "--bad
// --help" is a usage error.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kConvert;
  r.options.SetDefaultOptions();
  std::vector<std::string_view> operands;
  bool options_end = false;

  for (size_t k = 0; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // A lone "-" is shorter than two characters and so counts as an operand, which lets it stand
    // for standard output. An empty argument is an operand as well.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    // Everything after "--" is an operand, so a file called "-a.bin" can be given as "-- -a.bin
    // out.asm".
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg.substr(0, 2) == "--") {
      const std::string_view body = arg.substr(2);
      const size_t eq = body.find('=');
      // Without "=", eq is npos and substr returns the whole body. The name must match in full; a
      // shortened form such as "--lab" is not recognized.
      const std::string_view name = body.substr(0, eq);
      const OptionDef* def = nullptr;
      for (const OptionDef& s : kOptions)
        if (name == s.name) def = &s;
      if (def == nullptr) return Usage("unrecognized option '" + std::string(arg) + "'");
      const std::string shown = "--" + std::string(name);
      std::string_view value;
      if (def->takes_value) {
        if (eq != std::string_view::npos) {
          value = body.substr(eq + 1);
        } else if (k + 1 < args.size()) {
          // The next argument is taken whatever it looks like: "--label --no-date" sets the label
          // to "--no-date" and does not switch the date off. The increment keeps the outer loop
          // from reading it again.
          value = args[++k];
        } else {
          return Usage("option '" + shown + "' requires an argument");
        }
      } else if (eq != std::string_view::npos) {
        return Usage("option '" + shown + "' doesn't allow an argument");
      }
      if (!Apply(*def, value, shown, r)) return Usage(r.error);
      if (r.action != ParsedCommandLine::kConvert) return r;
      continue;
    }
    // A cluster of short options; one that takes a value takes the rest of
    // the argument, or the next argument.
    for (size_t c = 1; c < arg.size(); ++c) {
      const OptionDef* def = nullptr;
      for (const OptionDef& s : kOptions)
        if (s.short_name != 0 && s.short_name == arg[c]) def = &s;
      if (def == nullptr) return Usage(std::string("invalid option -- '") + arg[c] + "'");
      const std::string shown = std::string("-") + arg[c];
      std::string_view value;
      bool rest_taken = false;
      if (def->takes_value) {
        if (c + 1 < arg.size()) {
          // The value starts right after the letter, so "-tword" gives "word". An equals sign
          // would be part of it: "-t=word" gives "=word", which Apply refuses.
          value = arg.substr(c + 1);
        } else if (k + 1 < args.size()) {
          value = args[++k];
        } else {
          return Usage(std::string("option requires an argument -- '") + arg[c] + "'");
        }
        rest_taken = true;
      }
      if (!Apply(*def, value, shown, r)) return Usage(r.error);
      if (r.action != ParsedCommandLine::kConvert) return r;
      // The remaining letters were the value; going on would read the "word" of "-tword" as four
      // more options.
      if (rest_taken) break;
    }
  }

  // Operands are counted only after the loop, so a bad option is reported before a missing or
  // extra file name.
  if (operands.empty()) return Usage("missing operand: INPUT and OUTPUT");
  if (operands.size() == 1) return Usage("missing OUTPUT operand after '" + std::string(operands[0]) + "'");
  if (operands.size() > 2) return Usage("extra operand '" + std::string(operands[2]) + "'");
  r.input = operands[0];
  r.output = operands[1];
  return r;
}

namespace {

// Takes the error number from the result instead of reading errno, which may have changed while
// the message was being built. It returns the exit status for a file error, so a caller can report
// and return in one statement.
int FileError(const std::string& what, int error_number) {
  std::fprintf(stderr, "terevox: %s: %s\n", what.c_str(), std::strerror(error_number));
  return 1;
}

}  // namespace

int RunBatch(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  const ParsedCommandLine cmd = ParseCommandLine(args);
  switch (cmd.action) {
    case ParsedCommandLine::kHelp:
      std::fputs(kBatchHelp, stdout);
      // Output to a pipe or file is buffered, so a failed write may show only at the flush; its
      // result decides the exit status.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ParsedCommandLine::kVersion:
      std::fputs(kBuildVersionText, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ParsedCommandLine::kUsageError:
      std::fprintf(stderr, "terevox: %s\nTry 'terevox --help'.\n", cmd.error.c_str());
      return 2;
    case ParsedCommandLine::kConvert: break;
  }

  const std::string in_name = "'" + OneLine(cmd.input) + "'";
  // Only the exact text "-" selects standard output; "./-" names a file called "-".
  const bool to_stdout = cmd.output == "-";
  const std::string out_name = to_stdout ? std::string("standard output") : "'" + OneLine(cmd.output) + "'";

  ListingFiles files;
  files.input_path = cmd.input;
  files.output_path = cmd.output;
  files.to_standard_output = to_stdout;
  // Build scripts convert files; a device is refused here.
  files.input_rule = InputRule::kRegularFile;
  const FileResult r = ConvertFile(cmd.options, files, NameForListing(cmd.input), TodayForListing());
  switch (r.failure) {
    case FileFailure::kNone: return 0;
    case FileFailure::kOpenInput: return FileError("cannot open " + in_name, r.error_number);
    case FileFailure::kInputNotFile:
      // A directory has a fitting system message of its own. Other inputs that are not regular
      // files, such as a device, get the fixed text below.
      if (r.error_number == EISDIR) return FileError("cannot read " + in_name, r.error_number);
      std::fprintf(stderr, "terevox: cannot read %s: not a regular file\n", in_name.c_str());
      return 1;
    case FileFailure::kSameFile:
      std::fprintf(stderr, "terevox: %s and %s are the same file\n", in_name.c_str(), out_name.c_str());
      return 1;
    case FileFailure::kCreateOutput:
    case FileFailure::kLength: return FileError("cannot create " + out_name, r.error_number);
    case FileFailure::kReadInput: return FileError("error reading " + in_name, r.error_number);
    case FileFailure::kWriteOutput: return FileError("error writing " + out_name, r.error_number);
  }
  return 1;
}

}  // namespace terevox
