/*
 * Runs the program without its screen: a command line goes in, and an exit status comes out with
 * any messages on standard error. RunBatch has ParseCommandLine turn the arguments into one
 * ParsedCommandLine, and its action picks help, version, picture information, decoding or
 * converting. Parsing is driven by a table: kOptions links each option name to a small function
 * that checks the value and stores it, and rules between options are tested after the last
 * argument. Converting goes in a fixed order (date setting, picture input, preview, listing), so
 * that an early failure leaves no listing behind. ReportFileResult words the outcome of listing
 * and decoding alike.
 */
#include "cli/batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "base/cp437.h"
#include "build_version.h"
#include "cli/picture_input.h"
#include "cli/preview.h"
#include "engine/files.h"
#include "engine/listing.h"
#include "preview/grid.h"
#include "engine/output_file.h"

namespace terevox {

// Fixed text, printed as it stands by --help. Nothing ties it to kOptions, so an option, limit or
// default changed in the code has to be changed here by hand.
const char kBatchHelp[] =
    "Usage: terevox                          the full-screen program\n"
    "       terevox [OPTIONS] INPUT OUTPUT   write the listing of INPUT to OUTPUT\n"
    "                                        (\"-\" = standard output)\n"
    "       terevox --decode [--syntax=NAME] [--radix=16] LISTING OUTPUT\n"
    "                                        write the bytes LISTING lists to OUTPUT\n"
    "                                        (\"-\" = standard input / output)\n"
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
    "      --preview=FILE.png     also write a PNG of the block grid over the\n"
    "                             picture (with INPUT alone: only that); - draws\n"
    "                             it on the terminal\n"
    "      --syntax=classic|masm|nasm|gas|ca65|c\n"
    "                             syntax of the listing written (classic), or read\n"
    "                             by --decode (recognised when not given)\n"
    "      --crlf                 CR LF line ends in every syntax\n"
    "      --tile-labels          block mode: a label for each block and a table\n"
    "                             of their addresses after the last block\n"
    "      --tile-table=dw|dd     16- or 32-bit addresses in that table (dw)\n"
    "      --offset=N             whole-file mode: list from byte N (0)\n"
    "      --length=N             whole-file mode: list N bytes (to the end)\n"
    "                             (N decimal, 0x hex, with k or M for KiB, MiB)\n"
    "      --palette=vga|rgb      after the body, a picture's palette as DB lines\n"
    "                             of R, G, B: 6-bit VGA DAC values or 8-bit\n"
    "      --pixels               whole-file mode: list a picture's pixel indices\n"
    "                             instead of the file's bytes\n"
    "      --raw                  take a picture file as raw bytes\n"
    "      --info                 with INPUT alone: what Terevox sees in it\n"
    "                             (format, size, bits, colours, MaxSize)\n"
    "      --decode               turn a listing back into bytes\n"
    "      --radix=16             numbers without a prefix or suffix are hexadecimal\n"
    "                             (as in classic block listings; their block lines\n"
    "                             say so themselves)\n"
    "      --progress             percent, bytes, rate and time left on standard\n"
    "                             error while it is a terminal\n"
    "      --jobs=N               worker threads for a file output (the online\n"
    "                             CPUs, at most 8; 1: one writer in order)\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "\n"
    "PCX, BMP, PNG, GIF and IFF pictures are recognised by their content: block\n"
    "mode cuts their pixel indices, with MaxSize the picture's width.\n"
    "The date line shows the UTC date of SOURCE_DATE_EPOCH when it is set,\n"
    "otherwise today's date. OUTPUT is replaced only by a complete listing.\n";

namespace {

// The input's name for the input-name line, its bytes held in `name`: the
// code page 437 bytes the screen program would have stored for it, or, when
// it has no such form, its bytes as given (`cp437` false, so that a UTF-8
// listing shows them as they are). A control character there (a line feed
// or carriage return in a file name, Ctrl+Z) would end the comment and put
// the rest of the name into the listing as source text; the screen's field
// never takes one. Each shows as "?".
InputName NameForListing(std::string_view path, std::string& name) {
  // When the conversion fails, `name` is assigned afresh, so whatever it was left holding does not
  // matter.
  const bool cp437 = Utf8ToCp437(path, name);
  if (!cp437) name = std::string(path);
  // The cast matters where char is signed: a byte from 80h up would be negative there and count as
  // a control character. UTF-8 lead and following bytes are all 80h or more, so a name kept as
  // given is not broken up.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return InputName(name, cp437);
}

// Each option's effect on the parsed command line, given its value as typed
// and its name as typed (for the message); false with `r.error` set when the
// value is bad.
using ApplyOption = bool (*)(std::string_view value, std::string_view shown, ParsedCommandLine& r);

// A block option: decimal digits only; leading zeros as in the panel's
// "00032" are fine.
template <int16_t OptionsSettingsRecord::*field>
bool SetNumber(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  // Once cleared, `ok` stays cleared. The test of n before the multiplication keeps n from
  // overflowing however long the value is: with "123456", n is 12345 after the fifth digit, and
  // the sixth clears `ok`. "00032" gives 32.
  bool ok = !value.empty();
  int n = 0;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9' && n <= kOptionMax;
    if (ok) n = n * 10 + (c - '0');
  }
  // The range is tested again because the loop looks at n before it adds a digit: a last digit
  // that takes n over the limit is caught here.
  if (!ok || n > kOptionMax) {
    r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (a number 0-9999)";
    return false;
  }
  r.options.OptionsSettings.*field = static_cast<int16_t>(n);
  return true;
}

// The member is a template argument, so every --no-... option gets a plain function of the
// ApplyOption form and kOptions can stay a constant table of function pointers.
template <int8_t ListingOptions::*remark>
bool SwitchOff(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.options.*remark = 0;
  return true;
}

// The counterpart of SwitchOff, for options that are off until asked for. Giving one twice changes
// nothing.
template <int8_t ListingOptions::*option>
bool SwitchOn(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.options.*option = 1;
  return true;
}

// The syntax a listing is written in, and the one --decode reads.
bool SetSyntax(std::string_view value, std::string_view, ParsedCommandLine& r) {
  // Both the writing and the reading side are set, because --decode may come later on the command
  // line and the parser does not yet know which one applies. `syntax_given` tells a chosen syntax
  // from one to be recognised.
  if (const SyntaxInfo* s = FindSyntax(value)) {
    r.options.ListingSyntax = s->syntax;
    r.decoding.syntax_given = true;
    r.decoding.syntax = s->syntax;
    return true;
  }
  r.error = "invalid syntax '" + std::string(value) + "' (" + SyntaxNames() + ")";
  return false;
}

// Choosing dw stores 0, which does not show that the option was typed. ParseCommandLine therefore
// notes that separately, to refuse the option without --tile-labels.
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
  // The prefix needs at least one character after it: "0x" alone is read as decimal and fails at
  // the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t unit = 1;
  // Neither k nor M is a hexadecimal digit, so the suffix cannot be mistaken for part of the
  // number: "0x10k" is 16 * 1024 = 16384. The case counts, and K or m is refused as a bad digit.
  if (!text.empty() && (text.back() == 'k' || text.back() == 'M')) {
    unit = text.back() == 'k' ? int64_t{1} << 10 : int64_t{1} << 20;
    text.remove_suffix(1);
  }
  // Catches an empty value as well as a prefix or unit without digits, such as "k" or "0xk".
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Tests before multiplying that n * base + digit still fits, since signed overflow is
    // undefined and could not be detected afterwards.
    if (n > (INT64_MAX - digit) / base) return false;
    n = n * base + digit;
  }
  // The same test for the unit: 8796093022207M is the largest count in M that passes, and one more
  // would be 2 to the power 63.
  if (n > INT64_MAX / unit) return false;
  // Written on success alone, so a bad value leaves the caller's field as it was.
  count = n * unit;
  return true;
}

// A stored count is zero or more, and ParseCommandLine takes a field that is not negative as
// given. So --offset=0 counts as given too, and is refused in block mode.
template <int64_t ListingOptions::*field>
bool SetByteCount(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  if (ParseByteCount(value, r.options.*field)) return true;
  r.error = "invalid value '" + std::string(value) + "' for " + std::string(shown) +
            " (a byte count such as 4096, 0x1000, 4k or 1M)";
  return false;
}

// A word accepted as an option's value and the code stored for it.
struct NamedCode {
  std::string_view name;
  int8_t code;
};
constexpr NamedCode kModes[] = {{"whole", MODE_WHOLEFILE}, {"block", MODE_BLOCK}};
constexpr NamedCode kTypes[] = {{"byte", TYPE_BYTE}, {"word", TYPE_WORD}, {"dword", TYPE_DWORD}};

// Looks for an exact match, capitals included. Without one, `field` keeps its value and the caller
// words the message, as it knows which names are allowed.
template <size_t N>
bool Choose(const NamedCode (&codes)[N], std::string_view value, int8_t& field) {
  for (const NamedCode& c : codes) {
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
  // The length is measured after the conversion, so it counts characters and not UTF-8 bytes: an é
  // takes two bytes as typed but one in `label`. An empty label passes all the checks.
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
  // A reference to the array, not a pointer, so that sizeof gives the whole field. Clearing it
  // first removes the tail of a longer label from an earlier --label, and the zeros after the text
  // mark its end for strnlen in ParseCommandLine.
  char (&name)[sizeof r.options.ASM_LabelName] = r.options.ASM_LabelName;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, label.data(), label.size());
  return true;
}

// An empty name has to be refused because an empty `preview` means further on that no preview was
// asked for; the option would be dropped without a word.
bool SetPreview(std::string_view value, std::string_view shown, ParsedCommandLine& r) {
  if (!value.empty()) {
    r.preview = value;
    return true;
  }
  r.error = "option '" + std::string(shown) + "' needs a file name or -";
  return false;
}

constexpr NamedCode kPalettes[] = {{"vga", PALETTE_VGA}, {"rgb", PALETTE_RGB}};

// The table has no name for PALETTE_NONE, so after this option has succeeded the parser can tell
// from PaletteOut alone that a palette was asked for.
bool SetPalette(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (Choose(kPalettes, value, r.options.PaletteOut)) return true;
  r.error = "invalid palette '" + std::string(value) + "' (vga or rgb)";
  return false;
}

// Like SwitchOn, but for a bool of the parsed command line itself and not a listing option.
template <bool ParsedCommandLine::*flag>
bool Flag(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.*flag = true;
  return true;
}

// Sets a flag and leaves `action` alone: the parser stops at the first option that changes
// `action`, and the operands still have to be collected. ParseCommandLine turns the flag into
// kDecode at its end.
bool AskDecode(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.decode = true;
  return true;
}


// 10 is accepted so that it can undo a --radix=16 given earlier on the same command line.
bool SetRadix(std::string_view value, std::string_view, ParsedCommandLine& r) {
  if (value != "16" && value != "10") {
    r.error = "invalid radix '" + std::string(value) + "' (16, or 10 as without the option)";
    return false;
  }
  r.decoding.radix16 = value == "16";
  return true;
}

// Changing `action` ends the parsing, so arguments after --help are not looked at, not even wrong
// ones. An error before it is still reported first. AskVersion works the same way.
bool AskHelp(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.action = ParsedCommandLine::kHelp;
  return true;
}

bool AskVersion(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.action = ParsedCommandLine::kVersion;
  return true;
}

// At most three characters are taken, which keeps n below 1000 without an overflow test. Leading
// zeros count towards the three: "004" is 4, but "0004" is refused.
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

// Records the wish only; RunBatch draws the line if standard error is a terminal.
bool ShowProgress(std::string_view, std::string_view, ParsedCommandLine& r) {
  r.progress = true;
  return true;
}

// One row of the option table. `short_name` is 0 where there is no one-letter form, and
// `takes_value` decides whether the parser fetches a value before it calls `apply`.
struct OptionDef {
  const char* name;
  char short_name;
  bool takes_value;
  ApplyOption apply;
};

// Names must match in full, as abbreviations are not looked up. The searches do not stop at a
// match, so with a name or letter entered twice the later row would win. An option added here is
// refused together with --decode unless ReadsListing names it too.
constexpr OptionDef kOptions[] = {
    {"mode", 'm', true, SetMode},
    {"type", 't', true, SetType},
    {"blocksize-x", 0, true, SetNumber<&OptionsSettingsRecord::BlockSize_X>},
    {"blocksize-y", 0, true, SetNumber<&OptionsSettingsRecord::BlockSize_Y>},
    {"blockspace", 0, true, SetNumber<&OptionsSettingsRecord::BlockSpace>},
    {"blocknumber-x", 0, true, SetNumber<&OptionsSettingsRecord::BlockNumber_X>},
    {"blocknumber-y", 0, true, SetNumber<&OptionsSettingsRecord::BlockNumber_Y>},
    {"maxsize", 0, true, SetNumber<&OptionsSettingsRecord::MaxSize>},
    {"label", 'l', true, SetLabel},
    {"no-blkinfo", 0, false, SwitchOff<&ListingOptions::R_BlkInfo>},
    {"no-filesize", 0, false, SwitchOff<&ListingOptions::R_FileSize>},
    {"no-date", 0, false, SwitchOff<&ListingOptions::R_Date>},
    {"no-filename", 0, false, SwitchOff<&ListingOptions::R_FileName>},
    {"no-label", 0, false, SwitchOff<&ListingOptions::R_LabelName>},
    {"preview", 0, true, SetPreview},
    {"decode", 0, false, AskDecode},
    {"syntax", 0, true, SetSyntax},
    {"radix", 0, true, SetRadix},
    {"progress", 0, false, ShowProgress},
    {"jobs", 0, true, SetJobs},
    {"crlf", 0, false, SwitchOn<&ListingOptions::CrLf>},
    {"tile-labels", 0, false, SwitchOn<&ListingOptions::TileLabels>},
    {"tile-table", 0, true, SetTileTable},
    {"offset", 0, true, SetByteCount<&ListingOptions::ListOffset>},
    {"length", 0, true, SetByteCount<&ListingOptions::ListLength>},
    {"palette", 0, true, SetPalette},
    {"pixels", 0, false, SwitchOn<&ListingOptions::ListPixels>},
    {"raw", 0, false, Flag<&ParsedCommandLine::raw>},
    {"info", 0, false, Flag<&ParsedCommandLine::info>},
    {"help", 'h', false, AskHelp},
    {"version", 'V', false, AskVersion},
};

}  // namespace

// A message on stderr is one line: a control character of a name or value
// given on the command line (a line feed in a file name) shows as "?".
// So do the C1 controls: U+0080 to U+009F, and the raw bytes 80h to 9Fh
// that are not part of a valid UTF-8 sequence (a terminal may take either
// as a control).
std::string OneLine(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The length and code point of a valid UTF-8 sequence at i, or 0.
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // The lead byte's share of the code point; each following byte adds six bits. For C2 85 this
    // is 2, then 2 * 64 + 5 = 85h, a C1 control, which is shown as "?".
    uint32_t code = n == 4 ? b & 7u : n == 3 ? b & 15u : b & 31u;
    for (size_t k = 1; k < n; ++k) {
      // Past the end of the text a 0 stands in, which is no continuation byte, so a sequence cut
      // short is found without reading beyond the string. Setting n to 0 also ends the loop.
      const auto c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((c & 0xC0) != 0x80) n = 0;
      code = code << 6 | (c & 63u);
    }
    // Refuses code points written longer than needed and the surrogate range. E0 80 8A, for one,
    // would come out as 0Ah, a line feed in three bytes. Two-byte forms need no such test because
    // their lead bytes start at C2.
    const bool valid = n > 0 && !(n == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) &&
                       !(n == 4 && (code < 0x10000 || code > 0x10FFFF));
    if (valid) {
      if (code >= 0x80 && code <= 0x9F) out += '?';
      else out.append(text, i, n);
      i += n;
      continue;
    }
    // ASCII comes through here as well, since n is 0 for it. After a broken sequence the loop
    // moves on by one byte and not by the supposed length, so that a good character right behind
    // it is still recognised.
    out += b < 32 || b == 0x7F || (b >= 0x80 && b <= 0x9F) ? '?' : static_cast<char>(b);
    ++i;
  }
  return out;
}

namespace {

// Starts from a fresh result, so nothing parsed so far reaches the caller beside the error.
// Messages may quote arguments as typed, because the whole text passes through OneLine here.
ParsedCommandLine Usage(std::string error) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kUsageError;
  r.error = OneLine(std::move(error));
  return r;
}

}  // namespace

namespace {

// The options that --decode takes (--preview has a message of its own).
bool ReadsListing(std::string_view name) {
  for (std::string_view n : {"decode", "syntax", "radix", "help", "version", "preview"})
    if (name == n) return true;
  return false;
}

}  // namespace

// Works in two passes. The first takes the arguments in order, with options and operands mixed
// freely, and lets each option's function fill `r`. The second tests the rules between options
// once all are known, so their order does not matter there. The first failure ends the parsing, so
// with several mistakes the user sees one message.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kConvert;
  r.options.SetDefaultOptions();
  std::vector<std::string_view> operands;
  bool options_end = false;
  std::string listing_option;  // the first option given that only writing a listing takes
  bool tile_table_given = false;
  bool radix_given = false;

  for (size_t k = 0; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // A lone "-" is an operand, as it stands for a standard stream, and so is an empty argument.
    // After "--" everything is an operand, which lets a file name begin with "-".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg.substr(0, 2) == "--") {
      const std::string_view body = arg.substr(2);
      const size_t eq = body.find('=');
      // Without "=", eq is npos and the name is the whole rest. "--offset=4k" splits into "offset"
      // and "4k"; "--offset 4k" takes its value from the next argument below.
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
          // Moves k on, so that the loop does not read the value again as an operand. The next
          // argument is taken whatever it looks like, even with a leading "-".
          value = args[++k];
        } else {
          return Usage("option '" + shown + "' requires an argument");
        }
      } else if (eq != std::string_view::npos) {
        return Usage("option '" + shown + "' doesn't allow an argument");
      }
      if (!def->apply(value, shown, r)) return Usage(r.error);
      if (listing_option.empty() && !ReadsListing(def->name)) listing_option = shown;
      // The options are recognised by their function, so these notes follow the table row and not
      // the spelling. The loop for short options lacks them because neither option has a letter;
      // giving one a letter means repeating its line there.
      tile_table_given = tile_table_given || def->apply == SetTileTable;
      radix_given = radix_given || def->apply == SetRadix;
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
        // The rest is taken exactly as it stands: "-mblock" gives "block", while in "-m=block" the
        // "=" belongs to the value and the mode is refused.
        if (c + 1 < arg.size()) {
          value = arg.substr(c + 1);
        } else if (k + 1 < args.size()) {
          value = args[++k];
        } else {
          return Usage(std::string("option requires an argument -- '") + arg[c] + "'");
        }
        rest_taken = true;
      }
      if (!def->apply(value, shown, r)) return Usage(r.error);
      if (listing_option.empty() && !ReadsListing(def->name)) listing_option = shown;
      if (r.action != ParsedCommandLine::kConvert) return r;
      // The letters left in the argument were the value, so they must not be read as further
      // options.
      if (rest_taken) break;
    }
  }

  // Checks between options, whatever their order.
  const ListingOptions& o = r.options;
  // strnlen stops at the end of the array, so this does not depend on a zero byte after the text.
  const std::string_view label(o.ASM_LabelName, strnlen(o.ASM_LabelName, sizeof o.ASM_LabelName));
  // Has to wait until all options are read: whether a label is allowed depends on the syntax, and
  // --syntax may follow --label. An empty label is not held against the syntax.
  if (const NameCheck check = CheckName(o.ListingSyntax, label); !label.empty() && !check.ok())
    return Usage(NameProblemText(o.ListingSyntax, label, check));
  if (o.ConvertingMode == MODE_BLOCK && (o.ListOffset >= 0 || o.ListLength >= 0))
    return Usage("--offset and --length list a part of the input in whole-file mode only");
  if (o.ConvertingMode == MODE_WHOLEFILE && o.TileLabels == 1)
    return Usage("--tile-labels names the blocks of block mode (--mode=block)");

  // Names the first such option as it was typed, "-m" or "--mode", because `listing_option` keeps
  // the first one met.
  if (r.decode && !listing_option.empty())
    return Usage("option '" + listing_option + "' does not apply to --decode (it takes --syntax and --radix)");
  if (radix_given && !r.decode) return Usage("--radix says how --decode reads a listing, and --decode is not given");
  if (tile_table_given && o.TileLabels != 1)
    return Usage("--tile-table sets the address table of --tile-labels, which is not given");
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
  // Leaves before the rules on OUTPUT below, as --info takes just the one operand.
  if (r.info) {
    if (operands.size() != 1) return Usage("--info takes one operand: FILE");
    r.input = operands[0];
    r.action = ParsedCommandLine::kInfo;
    return r;
  }
  if (operands.empty()) return Usage("missing operand: INPUT and OUTPUT");
  // Must come before the test for a missing OUTPUT. With --preview a single operand is enough, and
  // the empty second one added here satisfies that test and tells RunBatch that no listing is
  // wanted.
  if (!r.preview.empty()) {
    if (r.decode) return Usage("--preview shows a grid over an input, not a listing to --decode");
    if (const auto why = preview::Grid::From(r.options.OptionsSettings).Unviewable())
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

namespace {

// Returns the exit status for a failed run, so that callers can report and leave in one statement.
// The error number is a parameter because errno may have changed since the failure.
int FileError(const std::string& what, int error_number) {
  std::fprintf(stderr, "terevox: %s: %s\n", what.c_str(), std::strerror(error_number));
  return 1;
}

// `terevox --decode`: one line naming the listing, and for a fault in it
// the line and column.
int RunDecode(const ParsedCommandLine& cmd) {
  const std::string in_name = cmd.input == "-" ? std::string("standard input") : "'" + OneLine(cmd.input) + "'";
  const std::string out_name = cmd.output == "-" ? std::string("standard output") : "'" + OneLine(cmd.output) + "'";
  const DecodeResult r = DecodeFile(cmd.input, cmd.output, cmd.decoding);
  // A fault lies in the listing's text and is reported with its place, as in "terevox:
  // 'a.asm':12:5: ...". Trouble with the files themselves goes through the same messages as a
  // conversion.
  if (r.fault) {
    std::fprintf(stderr, "terevox: %s:%llu:%llu: %s\n", in_name.c_str(), static_cast<unsigned long long>(r.line),
                 static_cast<unsigned long long>(r.column), OneLine(r.message).c_str());
    return 1;
  }
  return ReportFileResult(r.file, in_name, out_name);
}

// --help and --version: what cannot be written is an error, as for any
// program whose output is used.
int WriteText(const char* text) {
  // The result of fputs is not needed: a failed write leaves the stream's error flag set. The
  // flush forces buffered text out now, so that a full disk changes the exit status and does not
  // go unnoticed at exit.
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int e = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "terevox: write error: %s\n", std::strerror(e));
  return 1;
}

// --progress: one line on standard error, rewritten a few times a second.
class ProgressLine : public RunProgress {
 public:
  // Ends the rewritten line so that the next message starts on a line of its own. If no progress
  // was drawn, no empty line appears.
  ~ProgressLine() override {
    if (shown_) std::fputc('\n', stderr);
  }
  // Has to run before Continue, which measures from the time and total stored here. As `last_`
  // starts at the same moment, a run shorter than 200 milliseconds shows no progress at all.
  void Start(uint64_t total) override {
    total_ = total;
    start_ = last_ = std::chrono::steady_clock::now();
  }
  // Returns true in every case, so showing progress does not stop a run.
  bool Continue(uint64_t done) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return true;
    last_ = now;
    // The rate is the average since the start. With 30 of 120 MiB done after 2 seconds it is 15
    // MiB/s, which gives 25% and 90 / 15 = 6 seconds left.
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    // The smaller of the two is subtracted because the counts are unsigned: a `done` above the
    // total would wrap round to an enormous remainder.
    const double left = rate > 0 ? static_cast<double>(total_ - std::min(done, total_)) / rate : 0;
    const int percent = total_ > 0 ? static_cast<int>(std::min<uint64_t>(100, done * 100 / total_)) : 100;
    const long whole = static_cast<long>(left + 0.5);
    // The carriage return goes back to the start of the line, and the closing escape sequence
    // erases what a longer earlier line left behind. Time is minutes and seconds: 75 seconds show
    // as 1:15.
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

}  // namespace

// Gives 0 for success and 1 for a failure, leaving 2 to RunBatch for a wrong command line or date
// setting. The names come in ready for display, quoted and passed through OneLine by the caller,
// and are printed unchanged.
int ReportFileResult(const FileResult& r, const std::string& in_name, const std::string& out_name) {
  switch (r.failure) {
    case FileFailure::kNone: return 0;
    case FileFailure::kOpenInput: return FileError("cannot open " + in_name, r.error_number);
    case FileFailure::kInputNotFile:
      // A directory has a system message of its own; other inputs that are not regular files get
      // the wording below.
      if (r.error_number == EISDIR) return FileError("cannot read " + in_name, r.error_number);
      std::fprintf(stderr, "terevox: cannot read %s: not a regular file\n", in_name.c_str());
      return 1;
    case FileFailure::kSameFile:
      std::fprintf(stderr, "terevox: %s and %s are the same file\n", in_name.c_str(), out_name.c_str());
      return 1;
    case FileFailure::kCreateOutput:
    case FileFailure::kLength: return FileError("cannot create " + out_name, r.error_number);
    case FileFailure::kNoSpace:
      std::fprintf(stderr, "terevox: %s needs %s, %s free on its file system\n", out_name.c_str(),
                   SizeText(r.needed).c_str(), SizeText(r.available).c_str());
      return 1;
    case FileFailure::kReadInput: return FileError("error reading " + in_name, r.error_number);
    // Counts as a failure although output was produced, so that a script does not take the padded
    // result for a complete one.
    case FileFailure::kInputShrank:
      std::fprintf(stderr, "terevox: %s shrank by %lld bytes during the run; padded with zeros\n", in_name.c_str(),
                   static_cast<long long>(r.missing));
      return 1;
    case FileFailure::kWriteOutput:
      // A closed pipe ends the run as it ends cat: by SIGPIPE, whichever
      // thread met it (unless the signal is ignored: then the message).
      if (r.error_number == EPIPE) raise(SIGPIPE);
      // Reached after a broken pipe only if the signal did not end the process, and for all other
      // write errors.
      return FileError("error writing " + out_name, r.error_number);
    // Ends without a message, but not with the status of a finished listing.
    case FileFailure::kCancelled: return 1;
    case FileFailure::kPastEnd:
      // Past the end is refused, not listed as zeros.
      std::fprintf(stderr, "terevox: cannot list %s: the part that --offset and --length ask for reaches past its end\n",
                   in_name.c_str());
      return 1;
  }
  // For a value outside the enumeration. The switch has no default, so a compiler that checks
  // enumerations can point out a new failure without a case.
  return 1;
}

// The steps run from cheap checks to lasting effects: arguments, date setting, input, preview,
// listing. A step that fails returns its status at once, so a later one may rely on those before
// it.
int RunBatch(int argc, char** argv) {
  // Before anything is opened: a closed standard output would otherwise be
  // the number the input gets.
  const bool stdout_open = fcntl(STDOUT_FILENO, F_GETFD) >= 0;
  // The views point into argv, whose strings last as long as the program, so nothing is copied
  // here.
  std::vector<std::string_view> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  const ParsedCommandLine cmd = ParseCommandLine(args);
  switch (cmd.action) {
    case ParsedCommandLine::kHelp: return WriteText(kBatchHelp);
    case ParsedCommandLine::kVersion: return WriteText(kBuildVersionText);
    case ParsedCommandLine::kUsageError:
      std::fprintf(stderr, "terevox: %s\nTry 'terevox --help'.\n", cmd.error.c_str());
      return 2;
    case ParsedCommandLine::kDecode: return RunDecode(cmd);
    case ParsedCommandLine::kInfo: return RunInfo(cmd);
    case ParsedCommandLine::kConvert: break;
  }
  // Called for its verdict alone: `date` is not used again, and the listing's date comes from
  // TodayForListing below. Testing here refuses a bad setting before the input is touched.
  ListingDate date;
  if (SourceDateEpoch(date) == EpochSetting::kInvalid) {
    std::fprintf(stderr,
                 "terevox: SOURCE_DATE_EPOCH '%s' is not a number of seconds from 1970 to the end of 9999\n"
                 "Try 'terevox --help'.\n",
                 OneLine(std::getenv("SOURCE_DATE_EPOCH")).c_str());
    return 2;
  }
  // A broken picture is refused before anything is written.
  ListingOptions options = cmd.options;
  // `options` is a separate copy for PrepareInput and ConvertFile, while the preview below still
  // gets the options as parsed. A status of 0 or more means that the run ends here with it; a
  // negative one means go on.
  PictureInput picture;
  if (const int status = PrepareInput(cmd, options, picture); status >= 0) return status;
  // The preview first: when it fails, no listing has been written either.
  if (!cmd.preview.empty()) {
    // Without this test the listing would replace the preview just written. "-" is left out
    // because it names no file, and the parser has already refused it for both.
    if (!cmd.output.empty() && cmd.output != "-" && cmd.preview != "-" && SameOutputFile(cmd.preview, cmd.output))
      return ReportFileResult({FileFailure::kSameFile, 0}, "'" + OneLine(cmd.preview) + "'",
                              "'" + OneLine(cmd.output) + "'");
    const int status =
        WritePreview(cmd.options, cmd.input, cmd.preview, cmd.raw, picture.used ? &picture.decoded.picture : nullptr);
    // An empty output means that the preview was all that was asked for, so its status is the
    // result of the run.
    if (status != 0 || cmd.output.empty()) return status;
  }

  const std::string in_name = "'" + OneLine(cmd.input) + "'";
  const bool to_stdout = cmd.output == "-";
  const std::string out_name = to_stdout ? std::string("standard output") : "'" + OneLine(cmd.output) + "'";
  // Uses the state noted at the start, since by now the number may belong to a file opened later.
  // It is tested only here because a run that writes to a named file can do without standard
  // output.
  if (to_stdout && !stdout_open) return FileError(out_name, EBADF);

  ListingFiles files;
  files.input_path = cmd.input;
  files.output_path = cmd.output;
  files.to_standard_output = to_stdout;
  // Build scripts convert files; a device is refused here.
  files.input_rule = InputRule::kRegularFile;
  files.wait_for_reader = true;  // as `cat > fifo`
  files.jobs = cmd.jobs;
  std::optional<ProgressLine> progress;
  // With standard error sent to a file or pipe the option has no effect, which keeps the control
  // sequences out of logs.
  if (cmd.progress && isatty(STDERR_FILENO)) progress.emplace();
  // Holds the bytes of the input name that NameForListing prepares, and is declared out here so
  // that they last through the whole conversion.
  std::string name;
  const FileResult r = ConvertFile(options, files, NameForListing(cmd.input, name), TodayForListing(),
                                   progress ? &*progress : nullptr, picture.used ? &picture.listing : nullptr);
  // Destroys the progress line now, not at the end of the function, so that its line feed comes
  // before the message of ReportFileResult.
  progress.reset();
  return ReportFileResult(r, in_name, out_name);
}

}  // namespace terevox
