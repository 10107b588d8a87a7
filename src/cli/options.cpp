#include "cli/options.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "cli/report.h"
#include "engine/listing/syntax.h"
#include "engine/tile_table.h"
#include "pixels/grid.h"

namespace terevox {

namespace {

// Each option's effect on the parsed command line, given its value as typed
// and its name as typed (for the message); false with `r.error` set when the
// value is bad.
using ApplyOption = bool (*)(std::string_view value, std::string_view shown, ParsedCommandLine& r);

// A block option: decimal digits only; leading zeros as in the panel's
// "00032" are fine.
template <int16_t OptionsSettingsRecord::*field>
bool SetNumber(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  bool ok = !value.empty();
  int n = 0;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9' && n <= kOptionMax;
    if (ok) n = n * 10 + (c - '0');
  }
  if (!ok || n > kOptionMax) {
    r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (a number 0-9999)";
    return false;
  }
  r.options.OptionsSettings.*field = static_cast<int16_t>(n);
  return true;
}

template <int8_t ListingOptions::*remark>
bool SwitchOff(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.options.*remark = 0;
  return true;
}

template <int8_t ListingOptions::*option>
bool SwitchOn(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.options.*option = 1;
  return true;
}

// The syntax a listing is written in, and the one --decode reads.
bool SetSyntax(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (const SyntaxInfo* s = FindSyntax(value)) {
    r.options.ListingSyntax = s->syntax;
    r.decoding.syntax_given = true;
    r.decoding.syntax = s->syntax;
    return true;
  }
  r.error = "invalid syntax '" + std::string(value) + "' (" + SyntaxNames() + ")";
  return false;
}

bool SetTileTable(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (value == "dw" || value == "dd") {
    r.options.TileTableDD = value == "dd" ? 1 : 0;
    return true;
  }
  r.error = "invalid tile table '" + std::string(value) + "' (dw or dd)";
  return false;
}

// A byte count: decimal or 0x hex digits, then k (KiB) or M (MiB) if wished.
bool ParseByteCount(std::string_view text, int64_t& count) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t unit = 1;
  if (!text.empty() && (text.back() == 'k' || text.back() == 'M')) {
    unit = text.back() == 'k' ? int64_t{1} << 10 : int64_t{1} << 20;
    text.remove_suffix(1);
  }
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    if (n > (INT64_MAX - digit) / base) return false;
    n = n * base + digit;
  }
  if (n > INT64_MAX / unit) return false;
  count = n * unit;
  return true;
}

template <int64_t ListingOptions::*field>
bool SetByteCount(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  if (ParseByteCount(value, r.options.*field)) return true;
  r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) +
            " (a byte count such as 4096, 0x1000, 4k or 1M)";
  return false;
}

template <typename Code>
struct NamedCode {
  std::string_view name;
  Code code;
};
constexpr NamedCode<ConvertingModeCode> kModes[] = {{"whole", MODE_WHOLEFILE}, {"block", MODE_BLOCK}};
constexpr NamedCode<ConvertingTypeCode> kTypes[] = {{"byte", TYPE_BYTE}, {"word", TYPE_WORD}, {"dword", TYPE_DWORD}};

template <typename Code, size_t N>
bool Choose(const NamedCode<Code> (&codes)[N], std::string_view value, Code& field) {
  for (const NamedCode<Code>& c : codes) {
    if (value == c.name) {
      field = c.code;
      return true;
    }
  }
  return false;
}

bool SetMode(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (Choose(kModes, value, r.options.ConvertingMode)) return true;
  r.error = "invalid mode '" + std::string(value) + "' (whole or block)";
  return false;
}

bool SetType(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (Choose(kTypes, value, r.options.ConvertingType)) return true;
  r.error = "invalid type '" + std::string(value) + "' (byte, word or dword)";
  return false;
}

// The listing is code page 437: a character without a byte there could only
// be written as foreign bytes.
bool SetLabel(std::string_view value, std::string_view, ParsedCommandLine& r) {
  std::string label;
  if (!Utf8ToCp437(value, label)) {
    r.error = "label '" + std::string(value) + "' has a character that code page 437 lacks";
    return false;
  }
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
  char (&name)[sizeof r.options.ASM_LabelName] = r.options.ASM_LabelName;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, label.data(), label.size());
  return true;
}

bool SetPreview(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  if (!value.empty()) {
    r.preview = value;
    return true;
  }
  r.error = "option '" + std::string(shown) + "' needs a file name or -";
  return false;
}

constexpr NamedCode<PaletteOutCode> kPalettes[] = {{"vga", PALETTE_VGA}, {"rgb", PALETTE_RGB}};

bool SetPalette(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (Choose(kPalettes, value, r.options.PaletteOut)) return true;
  r.error = "invalid palette '" + std::string(value) + "' (vga or rgb)";
  return false;
}

template <bool ParsedCommandLine::*flag>
bool Flag(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.*flag = true;
  return true;
}

bool SetRadix(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (value != "16" && value != "10") {
    r.error = "invalid radix '" + std::string(value) + "' (16, or 10 as without the option)";
    return false;
  }
  r.decoding.radix16 = value == "16";
  return true;
}

bool AskHelp(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.action = ParsedCommandLine::kHelp;
  return true;
}

bool AskVersion(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.action = ParsedCommandLine::kVersion;
  return true;
}

bool SetJobs(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  int n = 0;
  bool ok = !value.empty() && value.size() <= 3;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) n = n * 10 + (c - '0');
  }
  if (!ok || n < 1 || n > kMaxJobs) {
    r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (a number 1-" +
              std::to_string(kMaxJobs) + ")";
    return false;
  }
  r.jobs = n;
  return true;
}

// One option: its names, the value it takes (shown in the help; none for a
// switch), its effect, whether --decode takes it, and its help, a line per
// '\n'. In the order the help lists them.
struct OptionDef {
  const char* name;
  char short_name;
  const char* value;
  ApplyOption apply;
  bool decode_takes;
  const char* help;
};

constexpr OptionDef kOptions[] = {
    {"mode", 'm', "whole|block", SetMode, false, "converting mode (whole)"},
    {"type", 't', "byte|word|dword", SetType, false, "source type (byte)"},
    {"blocksize-x", 0, "N", SetNumber<&OptionsSettingsRecord::BlockSize_X>, false, "bytes per block row (32)"},
    {"blocksize-y", 0, "N", SetNumber<&OptionsSettingsRecord::BlockSize_Y>, false, "rows per block (32)"},
    {"blockspace", 0, "N", SetNumber<&OptionsSettingsRecord::BlockSpace>, false, "gap between blocks (1)"},
    {"blocknumber-x", 0, "N", SetNumber<&OptionsSettingsRecord::BlockNumber_X>, false, "blocks per band (5)"},
    {"blocknumber-y", 0, "N", SetNumber<&OptionsSettingsRecord::BlockNumber_Y>, false, "bands (5)"},
    {"maxsize", 0, "N", SetNumber<&OptionsSettingsRecord::MaxSize>, false,
     "picture line length in bytes (320)\n(each N 0-9999)"},
    {"label", 'l', "NAME", SetLabel, false, "label name, at most 20 characters (empty)"},
    {"no-blkinfo", 0, nullptr, SwitchOff<&ListingOptions::R_BlkInfo>, false, "no block-geometry remark lines"},
    {"no-filesize", 0, nullptr, SwitchOff<&ListingOptions::R_FileSize>, false, "no input-size remark line"},
    {"no-date", 0, nullptr, SwitchOff<&ListingOptions::R_Date>, false, "no date remark line"},
    {"no-filename", 0, nullptr, SwitchOff<&ListingOptions::R_FileName>, false, "no input-name remark line"},
    {"no-label", 0, nullptr, SwitchOff<&ListingOptions::R_LabelName>, false, "no LABEL line"},
    // --decode refuses it with a message of its own.
    {"preview", 0, "FILE.png", SetPreview, true,
     "also write a PNG of the block grid over the\npicture (with INPUT alone: only that); - draws\nit on the terminal"},
    {"syntax", 0, "classic|masm|nasm|gas|ca65|c", SetSyntax, true,
     "syntax of the listing written (classic), or read\nby --decode (recognised when not given)"},
    {"crlf", 0, nullptr, SwitchOn<&ListingOptions::CrLf>, false, "CR LF line ends in every syntax"},
    {"tile-labels", 0, nullptr, SwitchOn<&ListingOptions::TileLabels>, false,
     "block mode: a label for each block and a table\nof their addresses after the last block"},
    {"tile-table", 0, "dw|dd", SetTileTable, false, "16- or 32-bit addresses in that table (dw)"},
    {"offset", 0, "N", SetByteCount<&ListingOptions::ListOffset>, false, "whole-file mode: list from byte N (0)"},
    {"length", 0, "N", SetByteCount<&ListingOptions::ListLength>, false,
     "whole-file mode: list N bytes (to the end)\n(N decimal, 0x hex, with k or M for KiB, MiB)"},
    {"palette", 0, "vga|rgb", SetPalette, false,
     "after the body, a picture's palette as DB lines\nof R, G, B: 6-bit VGA DAC values or 8-bit"},
    {"pixels", 0, nullptr, SwitchOn<&ListingOptions::ListPixels>, false,
     "whole-file mode: list a picture's pixel indices\ninstead of the file's bytes"},
    {"raw", 0, nullptr, Flag<&ParsedCommandLine::raw>, false, "take a picture file as raw bytes"},
    {"info", 0, nullptr, Flag<&ParsedCommandLine::info>, false,
     "with INPUT alone: what Terevox sees in it\n(format, size, bits, colours, MaxSize)"},
    {"decode", 0, nullptr, Flag<&ParsedCommandLine::decode>, true, "turn a listing back into bytes"},
    {"radix", 0, "16", SetRadix, true,
     "numbers without a prefix or suffix are hexadecimal\n(as in classic block listings; their block lines\nsay so "
     "themselves)"},
    {"progress", 0, nullptr, Flag<&ParsedCommandLine::progress>, false,
     "percent, bytes, rate and time left on standard\nerror while it is a terminal"},
    {"jobs", 0, "N", SetJobs, false,
     "worker threads for a file output (the online\nCPUs, at most 8; 1: one writer in order)"},
    {"help", 'h', nullptr, AskHelp, true, "show this help and exit"},
    {"version", 'V', nullptr, AskVersion, true, "show the version and exit"},
};

constexpr char kHelpHead[] =
    "Usage: terevox                          the full-screen program\n"
    "       terevox [OPTIONS] INPUT OUTPUT   write the listing of INPUT to OUTPUT\n"
    "                                        (\"-\" = standard output)\n"
    "       terevox --decode [--syntax=NAME] [--radix=16] LISTING OUTPUT\n"
    "                                        write the bytes LISTING lists to OUTPUT\n"
    "                                        (\"-\" = standard input / output)\n"
    "\n";
constexpr char kHelpTail[] =
    "\n"
    "PCX, BMP, PNG, GIF and IFF pictures are recognised by their content: block\n"
    "mode cuts their pixel indices, with MaxSize the picture's width.\n"
    "The date line shows the UTC date of SOURCE_DATE_EPOCH when it is set,\n"
    "otherwise today's date. OUTPUT is replaced only by a complete listing.\n";
// Where an option's help starts; a longer option has it on the next line.
constexpr size_t kHelpColumn = 29;

ParsedCommandLine Usage(std::string error) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kUsageError;
  r.error = OneLine(std::move(error));
  return r;
}

// A command line being parsed, with what the checks between options need.
struct Parse {
  ParsedCommandLine r;
  std::vector<std::string_view> operands;
  std::string listing_option;  // the first option given that only writing a listing takes
  bool tile_table_given = false;
  bool radix_given = false;
};

// One option, its value taken, in its long or short form as `shown`; false
// with `p.r.error` set when the value is bad.
bool Apply(const OptionDef& def, std::string_view value, const std::string& shown, Parse& p) {
  if (!def.apply(value, shown, p.r)) return false;
  if (p.listing_option.empty() && !def.decode_takes) p.listing_option = shown;
  p.tile_table_given = p.tile_table_given || def.apply == SetTileTable;
  p.radix_given = p.radix_given || def.apply == SetRadix;
  return true;
}

bool Refuse(Parse& p, std::string error) {
  p.r.error = std::move(error);
  return false;
}

// "--name=value", "--name value" or "--switch" at args[k].
bool TakeLong(const std::vector<std::string_view>& args, size_t& k, Parse& p) {
  const std::string_view body = args[k].substr(2);
  const size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  const OptionDef* def = nullptr;
  for (const OptionDef& s : kOptions)
    if (name == s.name) def = &s;
  if (def == nullptr) return Refuse(p, "unrecognized option '" + std::string(args[k]) + "'");
  const std::string shown = "--" + std::string(name);
  std::string_view value;
  if (def->value != nullptr) {
    if (eq != std::string_view::npos)
      value = body.substr(eq + 1);
    else if (k + 1 < args.size())
      value = args[++k];
    else
      return Refuse(p, "option '" + shown + "' requires an argument");
  } else if (eq != std::string_view::npos) {
    return Refuse(p, "option '" + shown + "' doesn't allow an argument");
  }
  return Apply(*def, value, shown, p);
}

// A cluster of short options at args[k]; one that takes a value takes the
// rest of the argument, or the next argument.
bool TakeShorts(const std::vector<std::string_view>& args, size_t& k, Parse& p) {
  const std::string_view arg = args[k];
  for (size_t c = 1; c < arg.size(); ++c) {
    const OptionDef* def = nullptr;
    for (const OptionDef& s : kOptions)
      if (s.short_name != 0 && s.short_name == arg[c]) def = &s;
    if (def == nullptr) return Refuse(p, std::string("invalid option -- '") + arg[c] + "'");
    const std::string shown = std::string("-") + arg[c];
    std::string_view value;
    const bool takes_rest = def->value != nullptr;
    if (takes_rest) {
      if (c + 1 < arg.size())
        value = arg.substr(c + 1);
      else if (k + 1 < args.size())
        value = args[++k];
      else
        return Refuse(p, std::string("option requires an argument -- '") + arg[c] + "'");
    }
    if (!Apply(*def, value, shown, p)) return false;
    if (p.r.action != ParsedCommandLine::kConvert || takes_rest) break;
  }
  return true;
}

// Checks between options, whatever their order, and the operands.
ParsedCommandLine Checked(Parse& p) {
  ParsedCommandLine& r = p.r;
  std::vector<std::string_view>& operands = p.operands;
  const ListingOptions& o = r.options;
  const std::string_view label(o.ASM_LabelName, strnlen(o.ASM_LabelName, sizeof o.ASM_LabelName));
  if (const NameCheck check = CheckName(o.ListingSyntax, label); !label.empty() && !check.ok())
    return Usage(NameProblemText(o.ListingSyntax, label, check));
  if (o.ConvertingMode == MODE_BLOCK && (o.ListOffset >= 0 || o.ListLength >= 0))
    return Usage("--offset and --length list a part of the input in whole-file mode only");
  if (o.ConvertingMode == MODE_WHOLEFILE && o.TileLabels == 1)
    return Usage("--tile-labels names the blocks of block mode (--mode=block)");

  if (r.decode && !p.listing_option.empty())
    return Usage("option '" + p.listing_option + "' does not apply to --decode (it takes --syntax and --radix)");
  if (p.radix_given && !r.decode) return Usage("--radix says how --decode reads a listing, and --decode is not given");
  if (p.tile_table_given && o.TileLabels != 1)
    return Usage("--tile-table sets the address table of --tile-labels, which is not given");
  if (const std::string problem = TileTableProblem(o); !problem.empty()) return Usage(problem);
  if (r.raw && (o.PaletteOut != PALETTE_NONE || o.ListPixels == 1))
    return Usage(std::string(o.PaletteOut != PALETTE_NONE ? "--palette" : "--pixels") +
                 " needs a picture; --raw takes the input as raw bytes");
  if (o.ListPixels == 1 && o.ConvertingMode == MODE_BLOCK)
    return Usage("--pixels is for whole-file mode: block mode on a picture lists its pixels anyway");
  // Only the way back reads a stream: a listing states its input's size
  // before the first data line (and --info and the preview read it whole
  // first), so INPUT must be a file.
  if (!r.decode && !operands.empty() && operands[0] == "-")
    return Usage("INPUT must be a file: standard input ('-') cannot be listed, since a listing states its size "
                 "first (a file named - is ./-)");
  if (r.info) {
    if (operands.size() != 1) return Usage("--info takes one operand: FILE");
    r.input = operands[0];
    r.action = ParsedCommandLine::kInfo;
    return r;
  }
  if (operands.empty()) return Usage("missing operand: INPUT and OUTPUT");
  if (!r.preview.empty()) {
    if (r.decode) return Usage("--preview shows a grid over an input, not a listing to --decode");
    if (const auto why = pixels::Grid::From(r.options.OptionsSettings).Unviewable())
      return Usage("cannot preview: " + *why);
    if (operands.size() == 2 && operands[1] == "-" && r.preview == "-")
      return Usage("the listing and the preview cannot both go to standard output");
    if (operands.size() == 1) operands.emplace_back();  // the preview alone
  }
  if (operands.size() == 1) return Usage("missing OUTPUT operand after '" + std::string(operands[0]) + "'");
  if (operands.size() > 2) return Usage("extra operand '" + std::string(operands[2]) + "'");
  r.input = operands[0];
  r.output = operands[1];
  if (r.decode) r.action = ParsedCommandLine::kDecode;
  return r;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  Parse p;
  p.r.action = ParsedCommandLine::kConvert;
  p.r.options.SetDefaultOptions();
  bool options_end = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      p.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (!(arg.substr(0, 2) == "--" ? TakeLong(args, k, p) : TakeShorts(args, k, p))) return Usage(p.r.error);
    if (p.r.action != ParsedCommandLine::kConvert) return p.r;
  }
  return Checked(p);
}

std::string BatchHelp() {
  std::string text = kHelpHead;
  for (const OptionDef& d : kOptions) {
    std::string line = d.short_name != 0 ? std::string("  -") + d.short_name + ", " : std::string(6, ' ');
    line += std::string("--") + d.name;
    if (d.value != nullptr) line += std::string("=") + d.value;
    if (line.size() < kHelpColumn)
      line.append(kHelpColumn - line.size(), ' ');
    else
      line += "\n" + std::string(kHelpColumn, ' ');
    for (const char* c = d.help; *c != 0; ++c) line += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
    text += line + "\n";
  }
  return text + kHelpTail;
}

}  // namespace terevox
