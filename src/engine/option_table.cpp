/*
 * Holds the table of command-line options: each row joins an option's name and help text to a
 * setter that parses its value into an OptionValues and, with a few exceptions, to a show function
 * that turns the stored value back into text. The templates take the field as an argument, so one
 * body serves several rows. A setter that refuses a value returns false with a message in `error`
 * and leaves the stored values as they were. A show function returns nullopt for what counts as
 * not given and an empty string for a switch that is set.
 */
#include "engine/option_table.h"

#include <cstring>

#include "base/cp437.h"
#include <type_traits>

#include "codegen/sprite_code.h"
#include "engine/listing/syntax.h"

namespace terevox {

namespace {

// `shown` is the option as the message is to name it, `what` the values it takes: SetBpp given 9
// ends its message with (a number 1-8).
std::string Invalid(std::string_view value, std::string_view shown, const char* what) {
  return "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (" + what + ")";
}

// A block option: decimal digits only; leading zeros as in the panel's
// "00032" are fine.
template <int16_t OptionsSettingsRecord::*field>
bool SetNumber(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // An empty value has to be refused here, since the loop would not run and n would pass as 0.
  bool ok = !value.empty();
  int n = 0;
  for (char c : value) {
    // The bound on n is tested before each digit is added, so n never passes 99999 and cannot
    // overflow however long the value is. 123456 fails at its last digit with n at 12345; 99999
    // gets through the loop and is refused by the test after it.
    ok = ok && c >= '0' && c <= '9' && n <= kOptionMax;
    if (ok) n = n * 10 + (c - '0');
  }
  if (!ok || n > kOptionMax) {
    error = Invalid(value, shown, "a number 0-9999");
    return false;
  }
  // n is at most 9999 here, so the cast to 16 bits loses nothing.
  v.options.OptionsSettings.*field = static_cast<int16_t>(n);
  return true;
}

// Remembered as given: a picture's width is its MaxSize, and another value
// typed for it is refused rather than dropped.
bool SetMaxSize(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // The mark is set only after the number was accepted, so a refused value does not count as
  // given.
  if (!SetNumber<&OptionsSettingsRecord::MaxSize>(value, shown, v, error)) return false;
  v.max_size_given = true;
  return true;
}

// Shows the number even when it is the default, because the field alone cannot tell a default from
// a typed value.
template <int16_t OptionsSettingsRecord::*field>
std::optional<std::string> ShowNumber(const OptionValues& v) {
  return std::to_string(v.options.OptionsSettings.*field);
}

// The remark lines are on by default, so their options only clear a field. The value and the
// option's name go unused, and the call cannot fail.
template <int8_t ListingOptions::*remark>
bool SwitchOff(std::string_view, std::string_view, OptionValues& v, std::string&) {
  v.options.*remark = 0;
  return true;
}

// Counterpart of SwitchOff: the option is shown exactly when the remark is off, so an untouched
// default of 1 gives nullopt.
template <int8_t ListingOptions::*remark>
std::optional<std::string> ShowOff(const OptionValues& v) {
  if (v.options.*remark == 0) return "";
  return std::nullopt;
}

// Stores 1, the very value ShowOn tests for. It reaches only int8_t fields of ListingOptions; the
// bool members of OptionValues go through Flag.
template <int8_t ListingOptions::*option>
bool SwitchOn(std::string_view, std::string_view, OptionValues& v, std::string&) {
  v.options.*option = 1;
  return true;
}

template <int8_t ListingOptions::*option>
std::optional<std::string> ShowOn(const OptionValues& v) {
  if (v.options.*option == 1) return "";
  return std::nullopt;
}

// For switches about the run rather than the listing: they are bools of OptionValues itself,
// outside the ListingOptions record that the engine takes.
template <bool OptionValues::*flag>
bool Flag(std::string_view, std::string_view, OptionValues& v, std::string&) {
  v.*flag = true;
  return true;
}

template <bool OptionValues::*flag>
std::optional<std::string> ShowFlag(const OptionValues& v) {
  if (v.*flag) return "";
  return std::nullopt;
}

// The syntax a listing is written in, and the one --decode reads.
bool SetSyntax(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  // An unknown name gives null. The message takes its list of names from SyntaxNames, while the
  // hint in the option's table row is written by hand and must follow a new syntax.
  if (const SyntaxInfo* s = FindSyntax(value)) {
    v.options.ListingSyntax = s->syntax;
    // Classic is also the default, so without this mark a typed classic would look the same as no
    // option at all.
    v.syntax_given = true;
    return true;
  }
  error = "invalid syntax '" + std::string(value) + "' (" + SyntaxNames() + ")";
  return false;
}

// Given, or chosen on the screen's panel (which has no "given").
std::optional<std::string> ShowSyntax(const OptionValues& v) {
  // Any syntax other than classic is shown even without the mark; classic is shown only when it
  // was typed.
  if (!v.syntax_given && v.options.ListingSyntax == Syntax::kClassic) return std::nullopt;
  return std::string(SyntaxOf(v.options.ListingSyntax).name);
}

// One name that can be typed and the code stored for it. The code's type is a parameter so that
// Choose can assign it to an enum field or to an int8_t one without a cast.
template <typename Code>
struct NamedCode {
  std::string_view name;
  Code code;
};
// These tables are passed to the templates by reference, which needs objects of static storage.
// Choose and ShowChoice read the same table, so a name typed and the name shown for it agree.
constexpr NamedCode<ConvertingModeCode> kModes[] = {{"whole", MODE_WHOLEFILE}, {"block", MODE_BLOCK}};
constexpr NamedCode<ConvertingTypeCode> kTypes[] = {{"byte", TYPE_BYTE}, {"word", TYPE_WORD}, {"dword", TYPE_DWORD}};
constexpr NamedCode<PaletteOutCode> kPalettes[] = {{"vga", PALETTE_VGA}, {"rgb", PALETTE_RGB}};
constexpr NamedCode<int8_t> kTileTables[] = {{"dw", 0}, {"dd", 1}};

// A field chosen by name from `codes`; `choices` for the message.
template <const auto& codes, auto ListingOptions::*field>
bool Choose(std::string_view value, std::string_view what, OptionValues& v, std::string& error, const char* choices) {
  // The match is exact and case-sensitive. `choices` is written by hand at each call, so a name
  // added to a table must be added there as well.
  for (const auto& c : codes) {
    if (value == c.name) {
      v.options.*field = c.code;
      return true;
    }
  }
  error = "invalid " + std::string(what) + " '" + std::string(value) + "' (" + choices + ")";
  return false;
}

template <const auto& codes, auto ListingOptions::*field>
std::optional<std::string> ShowChoice(const OptionValues& v) {
  // Goes by the code alone, so a default that has a name is shown too: an untouched mode gives
  // whole. A code that the table does not hold, such as 0 in MapEntry, gives nullopt.
  for (const auto& c : codes)
    if (v.options.*field == c.code) return std::string(c.name);
  return std::nullopt;  // PALETTE_NONE
}

// Choose takes one argument more than the setter of a table row, so each use is wrapped in a
// function of the row's signature. ShowChoice fits a row as it is.
bool SetMode(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  return Choose<kModes, &ListingOptions::ConvertingMode>(value, "mode", v, error, "whole or block");
}
bool SetType(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  return Choose<kTypes, &ListingOptions::ConvertingType>(value, "type", v, error, "byte, word or dword");
}
bool SetPalette(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  return Choose<kPalettes, &ListingOptions::PaletteOut>(value, "palette", v, error, "vga or rgb");
}
// The field is a plain int8_t: dw stores 0, which is the default, and dd stores 1.
bool SetTileTable(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  return Choose<kTileTables, &ListingOptions::TileTableDD>(value, "tile table", v, error, "dw or dd");
}

bool SetCompress(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  if (const auto format = compress::FormatOf(value)) {
    v.options.Compress = *format;
    return true;
  }
  error = "invalid compression '" + std::string(value) + "' (packbits or lz4)";
  return false;
}
std::optional<std::string> ShowCompress(const OptionValues& v) {
  // kNone is the default, so it counts as not given.
  if (v.options.Compress == compress::Format::kNone) return std::nullopt;
  return std::string(compress::FormatName(v.options.Compress));
}

// A byte count: decimal or 0x hex digits, then k (KiB) or M (MiB) if wished.
bool ParseByteCount(std::string_view text, int64_t& count) {
  // The prefix comes off first, then the unit, and what remains must be digits: 0x10k is hex 10,
  // so 16, times 1024, so 16384. Neither k nor M is a hex digit, so a unit cannot be mistaken for
  // part of the number.
  int base = 10;
  // More than two characters are asked for, so a bare 0x stays decimal and fails at its x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t unit = 1;
  // Only a small k and a capital M are units; K or m is left in the text and fails in the digit
  // loop.
  if (!text.empty() && (text.back() == 'k' || text.back() == 'M')) {
    unit = text.back() == 'k' ? int64_t{1} << 10 : int64_t{1} << 20;
    text.remove_suffix(1);
  }
  // Nothing is left when the text was empty or had only a unit, with or without the prefix, as in
  // k or 0xM.
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Tested before the step, because signed overflow is undefined and could not be detected
    // afterwards. The division rounds down, so exactly the steps that would pass INT64_MAX are
    // refused.
    if (n > (INT64_MAX - digit) / base) return false;
    n = n * base + digit;
  }
  // Digits that fit can still overflow once multiplied by the unit. `count` is written only after
  // this test, so a failed parse leaves the caller's value alone.
  if (n > INT64_MAX / unit) return false;
  count = n * unit;
  return true;
}

template <int64_t ListingOptions::*field>
bool SetByteCount(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // Parses straight into the field, which relies on ParseByteCount writing only on success. A
  // parsed count is never negative, so -1 keeps its meaning of not given.
  if (ParseByteCount(value, v.options.*field)) return true;
  error = Invalid(value, shown, "a byte count such as 4096, 0x1000, 4k or 1M");
  return false;
}

template <int64_t ListingOptions::*field>
std::optional<std::string> ShowByteCount(const OptionValues& v) {
  if (v.options.*field < 0) return std::nullopt;  // not given
  return std::to_string(v.options.*field);
}

// A piece must fit one segment and its length word.
bool SetPiece(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  int64_t n = 0;
  // Zero is a valid byte count but no size for a piece, hence the lower bound of its own. Hex and
  // units work here too: 32k stores 32768.
  if (ParseByteCount(value, n) && n >= 1 && n <= static_cast<int64_t>(compress::kMaxPiece)) {
    v.options.Piece = static_cast<int32_t>(n);
    return true;
  }
  error = Invalid(value, shown, "a byte count 1-65535");
  return false;
}
std::optional<std::string> ShowPiece(const OptionValues& v) {
  // Compared with a fresh ListingOptions, so that the default is written in one place only. A
  // piece typed at that same size is therefore not shown either.
  if (v.options.Piece == ListingOptions{}.Piece) return std::nullopt;
  return std::to_string(v.options.Piece);
}

// The listing is code page 437: a character without a byte there could only
// be written as foreign bytes.
bool SetLabel(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  std::string label;
  // Converted before the checks below, so the length is counted in code page 437 bytes, one a
  // character: a letter that takes two bytes in UTF-8 counts once towards the 20.
  if (!Utf8ToCp437(value, label)) {
    error = "label '" + std::string(value) + "' has a character that code page 437 lacks";
    return false;
  }
  if (label.size() > 20) {
    error = "label '" + std::string(value) + "' is longer than 20 characters";
    return false;
  }
  for (char c : label) {
    // Compared as unsigned char, since bytes from 128 up are negative where char is signed and
    // would all be taken for control characters.
    if (static_cast<unsigned char>(c) < 32) {
      error = "label contains a control character";
      return false;
    }
  }
  v.options.ASM_LabelName = label;
  return true;
}

// The label is stored in code page 437, so it is turned back into UTF-8, the form SetLabel takes.
// An empty label is shown as an empty string, not as nullopt.
std::optional<std::string> ShowLabel(const OptionValues& v) { return Cp437ToUtf8(v.options.ASM_LabelName); }

// An option naming a file: the name may not be empty.
template <std::string OptionValues::*field, const char* what>
bool SetFile(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // ShowFile reads an empty field as not given, so an empty name could not be told from no option.
  if (!value.empty()) {
    v.*field = value;
    return true;
  }
  error = "option '" + std::string(shown) + "' needs " + what;
  return false;
}

template <std::string OptionValues::*field>
std::optional<std::string> ShowFile(const OptionValues& v) {
  if ((v.*field).empty()) return std::nullopt;
  return v.*field;
}

// Named arrays, because a string literal cannot be a template argument; SetFile takes one of them
// as `what`.
constexpr char kFileOrDash[] = "a file name or -";
constexpr char kFileName[] = "a file name";

bool SetRadix(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  // 10 is accepted as well and clears the flag, so it undoes a 16 given before it. ShowRadix gives
  // nullopt for it, as without the option.
  if (value != "16" && value != "10") {
    error = "invalid radix '" + std::string(value) + "' (16, or 10 as without the option)";
    return false;
  }
  v.radix16 = value == "16";
  return true;
}

std::optional<std::string> ShowRadix(const OptionValues& v) {
  if (v.radix16) return "16";
  return std::nullopt;
}

// Only notes which request was made; a later one replaces an earlier one. Acting on it is left to
// the reader of `asked`.
template <OptionValues::Asked asked>
bool Ask(std::string_view, std::string_view, OptionValues& v, std::string&) {
  v.asked = asked;
  return true;
}

bool SetJobs(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  int n = 0;
  // Three characters at most keep n within 999 until the range test. Zero is refused there,
  // because 0 in `jobs` stands for not given.
  bool ok = !value.empty() && value.size() <= 3;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) n = n * 10 + (c - '0');
  }
  if (!ok || n < 1 || n > kMaxJobs) {
    error = Invalid(value, shown, ("a number 1-" + std::to_string(kMaxJobs)).c_str());
    return false;
  }
  v.jobs = n;
  return true;
}

std::optional<std::string> ShowJobs(const OptionValues& v) {
  if (v.jobs == 0) return std::nullopt;
  return std::to_string(v.jobs);
}

// Any name is accepted and stored as typed. The layout, its depth and its bit order are kept as
// three separate values in OptionValues, and options.PixelLayout is not touched here.
bool SetLayout(std::string_view value, std::string_view, OptionValues& v, std::string&) {
  v.layout = value;
  return true;
}

// A layout set without the options (the full-screen program's settings):
// shown as its kind, bits and order.
const pixels::LayoutSpec* LayoutNotTyped(const OptionValues& v) {
  // The result points into `v` and must not outlive it. A typed name takes precedence over the
  // spec, and a chunky spec counts as no layout, so both cases give nullptr.
  const pixels::LayoutSpec& spec = v.options.PixelLayout;
  return v.layout.empty() && spec.kind != pixels::LayoutKind::kChunky ? &spec : nullptr;
}

std::optional<std::string> ShowLayout(const OptionValues& v) {
  if (const pixels::LayoutSpec* spec = LayoutNotTyped(v)) return std::string(pixels::KindInfo(spec->kind).name);
  if (v.layout.empty()) return std::nullopt;
  return v.layout;
}

bool SetBpp(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // A single character is asked for, so 08 is refused although SetNumber would take it. 0 is
  // refused too and stays free to mean not given.
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '8') {
    v.bpp = value[0] - '0';
    return true;
  }
  error = Invalid(value, shown, "a number 1-8");
  return false;
}

std::optional<std::string> ShowBpp(const OptionValues& v) {
  // The spec's depth is shown only when its kind has a nonzero `depths`; otherwise a typed depth
  // is shown, if there is one.
  if (const pixels::LayoutSpec* spec = LayoutNotTyped(v); spec != nullptr && pixels::KindInfo(spec->kind).depths != 0)
    return std::to_string(spec->bpp);
  if (v.bpp == 0) return std::nullopt;
  return std::to_string(v.bpp);
}

bool SetBitOrder(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  if (value == "msb" || value == "lsb") {
    v.bit_order = value == "lsb" ? pixels::BitOrder::kLsb : pixels::BitOrder::kMsb;
    return true;
  }
  error = "invalid bit order '" + std::string(value) + "' (msb or lsb)";
  return false;
}

std::optional<std::string> ShowBitOrder(const OptionValues& v) {
  // Of a spec only lsb is shown. Anything else falls through to the typed order, an optional, so
  // that a typed msb can be told from none.
  if (const pixels::LayoutSpec* spec = LayoutNotTyped(v); spec != nullptr && spec->order == pixels::BitOrder::kLsb)
    return std::string("lsb");
  if (!v.bit_order) return std::nullopt;
  return std::string(*v.bit_order == pixels::BitOrder::kLsb ? "lsb" : "msb");
}

// --remap, --remap-format, --remap-nearest: options.Remap.
bool SetRemap(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // The name goes into options.Remap, which SetFile cannot reach as it takes members of
  // OptionValues; the test and the message follow the same pattern.
  if (!value.empty()) {
    v.options.Remap.file = value;
    return true;
  }
  error = "option '" + std::string(shown) + "' needs a file name";
  return false;
}

std::optional<std::string> ShowRemap(const OptionValues& v) {
  if (!v.options.Remap.on()) return std::nullopt;
  return v.options.Remap.file;
}

bool SetRemapNearest(std::string_view, std::string_view, OptionValues& v, std::string&) {
  v.options.Remap.nearest = true;
  return true;
}

std::optional<std::string> ShowRemapNearest(const OptionValues& v) {
  if (!v.options.Remap.nearest) return std::nullopt;
  return std::string();
}

bool SetRemapFormat(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  if (value == "rgb" || value == "vga") {
    v.options.Remap.format = value == "vga" ? pixels::RawPalette::kVga : pixels::RawPalette::kRgb;
    return true;
  }
  error = "invalid raw palette format '" + std::string(value) + "' (rgb or vga)";
  return false;
}

std::optional<std::string> ShowRemapFormat(const OptionValues& v) {
  // kGuess means that no format was given; neither of the two names stores it, so once a format is
  // typed a later option can only switch between rgb and vga.
  if (v.options.Remap.format == pixels::RawPalette::kGuess) return std::nullopt;
  return std::string(v.options.Remap.format == pixels::RawPalette::kVga ? "vga" : "rgb");
}

// A decimal number lo-hi into an integer field; `given` marks it given.
template <auto ListingOptions::*field, int lo, int hi>
bool SetRanged(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  int n = 0;
  // Five characters at most keep n within 99999, so it cannot overflow. A sign is not a digit, so
  // negative numbers are refused whatever `lo` is.
  bool ok = !value.empty() && value.size() <= 5;
  for (char c : value) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) n = n * 10 + (c - '0');
  }
  if (!ok || n < lo || n > hi) {
    error = Invalid(value, shown, ("a number " + std::to_string(lo) + "-" + std::to_string(hi)).c_str());
    return false;
  }
  // decltype of the member access is a reference type, so the reference is removed to cast to the
  // plain field type. The `hi` of a row must fit that type, as 255 does in the int16_t of
  // Transparent.
  v.options.*field = static_cast<std::remove_reference_t<decltype(v.options.*field)>>(n);
  return true;
}

// Not given while below `lo`.
template <auto ListingOptions::*field, int lo>
std::optional<std::string> ShowRanged(const OptionValues& v) {
  // Relies on a default below `lo`: Transparent starts at -1 with lo 0, SpriteStride at 0 with lo
  // 1. A new row needs such a default, or it is shown when nobody typed it.
  if (v.options.*field < lo) return std::nullopt;
  return std::to_string(v.options.*field);
}

bool SetSpriteCode(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  // FindSpriteTarget is called with a name here and with a stored target in ShowSpriteCode; either
  // way a null result means that there is no such target.
  if (const codegen::SpriteTargetInfo* t = codegen::FindSpriteTarget(value)) {
    v.options.SpriteCode = t->target;
    return true;
  }
  error = "invalid sprite code '" + std::string(value) + "' (13h or modex)";
  return false;
}

std::optional<std::string> ShowSpriteCode(const OptionValues& v) {
  if (const codegen::SpriteTargetInfo* t = codegen::FindSpriteTarget(v.options.SpriteCode)) return std::string(t->name);
  return std::nullopt;
}

// "--unique" alone, or "--unique=flips".
bool SetUnique(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // The option alone arrives with an empty value and stores 1; flips stores 2, which also lets
  // mirrored blocks count as seen.
  if (value.empty() || value == "flips") {
    v.options.Unique = value.empty() ? 1 : 2;
    return true;
  }
  error = "invalid value '" + std::string(value) + "' for " + std::string(shown) + " (flips, or none)";
  return false;
}

std::optional<std::string> ShowUnique(const OptionValues& v) {
  if (v.options.Unique == 0) return std::nullopt;
  // An empty string stands for the bare option, so 1 and 2 come back as the values that SetUnique
  // turns into 1 and 2 again.
  return std::string(v.options.Unique == 2 ? "flips" : "");
}

// Code 0, the default that picks bytes or words by the numbers, has no name here: it cannot be
// typed, and ShowChoice gives nullopt for it.
constexpr NamedCode<int8_t> kMapEntries[] = {{"byte", 1}, {"word", 2}};

bool SetMapEntry(std::string_view value, std::string_view, OptionValues& v, std::string& error) {
  return Choose<kMapEntries, &ListingOptions::MapEntry>(value, "map entry", v, error, "byte or word");
}

bool SetTileBase(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  int64_t n = 0;
  // ParseByteCount yields no negative number, so only the top is tested. Hex and units are taken
  // too: 0x100 is 256 and 63k is 64512, while 64k is 65536, one past the limit, and is refused.
  if (!ParseByteCount(value, n) || n > 65535) {
    error = Invalid(value, shown, "a number 0-65535");
    return false;
  }
  v.options.TileBase = static_cast<int32_t>(n);
  return true;
}

std::optional<std::string> ShowTileBase(const OptionValues& v) {
  // A typed 0 is not shown either, which changes nothing, as 0 is also the default.
  if (v.options.TileBase == 0) return std::nullopt;
  return std::to_string(v.options.TileBase);
}

// "H,V": the bits 0-15 of a word entry that say left-right and top-bottom.
bool SetFlipBits(std::string_view value, std::string_view shown, OptionValues& v, std::string& error) {
  // Splits at the first comma: 10,11 gives bit 10 for left-right and 11 for top-bottom. A second
  // comma lands in the second part and fails there, since it is no digit. Without a comma the loop
  // does not run at all.
  const size_t comma = value.find(',');
  int bits[2] = {-1, -1};
  bool ok = comma != std::string_view::npos;
  for (int i = 0; ok && i < 2; ++i) {
    const std::string_view part = i == 0 ? value.substr(0, comma) : value.substr(comma + 1);
    // An empty part is refused, and two characters at most keep n within 99 until the test against
    // 15.
    ok = !part.empty() && part.size() <= 2;
    int n = 0;
    for (char c : part) {
      ok = ok && c >= '0' && c <= '9';
      if (ok) n = n * 10 + (c - '0');
    }
    ok = ok && n <= 15;
    bits[i] = n;
  }
  // Equal bits are refused even when both are in range, as in 10,10, because one bit could not say
  // which of the two mirrorings is meant.
  if (!ok || bits[0] == bits[1]) {
    error = Invalid(value, shown, "two different bits 0-15, such as 10,11");
    return false;
  }
  // Both bits are written together and only after all tests, so either both are set or both are
  // still -1; ShowFlipBits therefore tests only the first.
  v.options.FlipBitH = static_cast<int8_t>(bits[0]);
  v.options.FlipBitV = static_cast<int8_t>(bits[1]);
  return true;
}

std::optional<std::string> ShowFlipBits(const OptionValues& v) {
  if (v.options.FlipBitH < 0) return std::nullopt;
  // std::to_string takes the int8_t as an int, so bit 10 comes out as the digits 10 and not as a
  // character.
  return std::to_string(v.options.FlipBitH) + "," + std::to_string(v.options.FlipBitV);
}

using S = OptionsSettingsRecord;
using L = ListingOptions;
using V = OptionValues;

// The setter and the show function of a row must name the same field, or the option would be shown
// with another one's value. A nullptr hint marks an option without a value; a letter of 0 means it
// has no short form. The defaults and ranges in hints and help are plain text, so a change to
// SetDefaultOptions, to a table of names or to a setter's limits has to be repeated here by hand.
constexpr OptionDef kOptions[] = {
    {"mode", 'm', "whole|block", SetMode, ShowChoice<kModes, &L::ConvertingMode>, false, "converting mode (whole)"},
    {"type", 't', "byte|word|dword", SetType, ShowChoice<kTypes, &L::ConvertingType>, false, "source type (byte)"},
    {"blocksize-x", 0, "N", SetNumber<&S::BlockSize_X>, ShowNumber<&S::BlockSize_X>, false, "bytes per block row (32)"},
    {"blocksize-y", 0, "N", SetNumber<&S::BlockSize_Y>, ShowNumber<&S::BlockSize_Y>, false, "rows per block (32)"},
    {"blockspace", 0, "N", SetNumber<&S::BlockSpace>, ShowNumber<&S::BlockSpace>, false, "gap between blocks (1)"},
    {"blocknumber-x", 0, "N", SetNumber<&S::BlockNumber_X>, ShowNumber<&S::BlockNumber_X>, false,
     "blocks per band (5)"},
    {"blocknumber-y", 0, "N", SetNumber<&S::BlockNumber_Y>, ShowNumber<&S::BlockNumber_Y>, false, "bands (5)"},
    {"maxsize", 0, "N", SetMaxSize, ShowNumber<&S::MaxSize>, false,
     "picture line length in bytes (320)\n(each N 0-9999)"},
    {"label", 'l', "NAME", SetLabel, ShowLabel, false, "label name, at most 20 characters (empty)"},
    {"no-blkinfo", 0, nullptr, SwitchOff<&L::R_BlkInfo>, ShowOff<&L::R_BlkInfo>, false,
     "no block-geometry remark lines"},
    {"no-filesize", 0, nullptr, SwitchOff<&L::R_FileSize>, ShowOff<&L::R_FileSize>, false, "no input-size remark line"},
    {"no-date", 0, nullptr, SwitchOff<&L::R_Date>, ShowOff<&L::R_Date>, false, "no date remark line"},
    {"no-filename", 0, nullptr, SwitchOff<&L::R_FileName>, ShowOff<&L::R_FileName>, false, "no input-name remark line"},
    {"no-label", 0, nullptr, SwitchOff<&L::R_LabelName>, ShowOff<&L::R_LabelName>, false, "no LABEL line"},
    // --decode refuses it with a message of its own.
    {"preview", 0, "FILE.png", SetFile<&V::preview, kFileOrDash>, ShowFile<&V::preview>, true,
     "also write a PNG of the block grid over the\npicture (with INPUT alone: only that); - draws\nit on the terminal"},
    {"syntax", 0, "classic|masm|nasm|gas|ca65|c", SetSyntax, ShowSyntax, true,
     "syntax of the listing written (classic), or read\nby --decode (recognised when not given)"},
    {"crlf", 0, nullptr, SwitchOn<&L::CrLf>, ShowOn<&L::CrLf>, false, "CR LF line ends in every syntax"},
    {"c-static", 0, nullptr, SwitchOn<&L::CStatic>, ShowOn<&L::CStatic>, false,
     "C: static definitions, for a header that several\nfiles of one program include"},
    {"tile-labels", 0, nullptr, SwitchOn<&L::TileLabels>, ShowOn<&L::TileLabels>, false,
     "block mode: a label for each block and a table\nof their addresses after the last block"},
    {"tile-table", 0, "dw|dd", SetTileTable, ShowChoice<kTileTables, &L::TileTableDD>, false,
     "16- or 32-bit addresses in that table (dw)"},
    {"unique", 0, "[=flips]", SetUnique, ShowUnique, false,
     "block mode on a picture: each distinct block once,\nin order of first appearance; flips: also a block\n"
     "mirrored left-right, top-bottom or both; also\nthe blocks of --mask, --sprite-code, --compress"},
    {"tilemap", 0, nullptr, SwitchOn<&L::TileMap>, ShowOn<&L::TileMap>, false,
     "after the blocks, NAME_map: the number of the\nblock at each grid position, row by row"},
    {"tile-base", 0, "N", SetTileBase, ShowTileBase, false, "added to every map entry (0)"},
    {"map-entry", 0, "byte|word", SetMapEntry, ShowChoice<kMapEntries, &L::MapEntry>, false,
     "map entries (bytes while every number fits)"},
    {"flip-bits", 0, "H,V", SetFlipBits, ShowFlipBits, false,
     "word entries' bits for the mirroring (else\nNAME_attrs: a byte each, bit 5 and bit 6)"},
    {"offset", 0, "N", SetByteCount<&L::ListOffset>, ShowByteCount<&L::ListOffset>, false,
     "whole-file mode: list from byte N (0)"},
    {"length", 0, "N", SetByteCount<&L::ListLength>, ShowByteCount<&L::ListLength>, false,
     "whole-file mode: list N bytes (to the end)\n(N decimal, 0x hex, with k or M for KiB, MiB)"},
    {"layout", 0, "NAME", SetLayout, ShowLayout, false,
     "how pixels become bytes: in block mode each\nblock's, with --pixels the whole picture's:\nchunky (a byte each, the default), packed,\nplanar, "
     "planar-rows, planar-words, snes, modex,\ncga, or a preset: vga, mode-x, ega, cga, font,\nnes, gb, sms, "
     "genesis, gba, atari-st"},
    {"bpp", 0, "N", SetBpp, ShowBpp, false,
     "bits a pixel of packed (1, 2, 4), planar,\nplanar-rows, planar-words (1-8), snes (2, 4, 8)"},
    {"bit-order", 0, "msb|lsb", SetBitOrder, ShowBitOrder, false,
     "the first pixel in a byte's highest bits (msb)\nor lowest"},
    {"transparent", 0, "INDEX", SetRanged<&L::Transparent, 0, 255>, ShowRanged<&L::Transparent, 0>, false,
     "block mode: the see-through colour (0-255)\nof the mask and of the sprite code"},
    {"mask", 0, nullptr, SwitchOn<&L::Mask>, ShowOn<&L::Mask>, false,
     "after each block's data its AND mask, in the same\nlayout: draw with screen AND mask OR data"},
    {"sprite-code", 0, "13h|modex", SetSpriteCode, ShowSpriteCode, false,
     "instead of the data, a routine per block that\ndraws its opaque pixels at ES:DI (mode 13h or\nmode X), "
     "and a table of their addresses"},
    {"stride", 0, "N", SetRanged<&L::SpriteStride, 1, 65535>, ShowRanged<&L::SpriteStride, 1>, false,
     "bytes from screen row to row for --sprite-code\n(13h: 320; modex: 80, of one plane)"},
    {"palette", 0, "vga|rgb", SetPalette, ShowChoice<kPalettes, &L::PaletteOut>, false,
     "after the body, a picture's palette as DB lines\nof R, G, B: 6-bit VGA DAC values or 8-bit"},
    {"pixels", 0, nullptr, SwitchOn<&L::ListPixels>, ShowOn<&L::ListPixels>, false,
     "whole-file mode: list a picture's pixel indices\ninstead of the file's bytes"},
    {"remap", 0, "FILE", SetRemap, ShowRemap, false,
     "give a picture's pixels the indices of their\ncolours in FILE's palette (a picture, JASC-PAL\n.pal, "
     "GIMP .gpl, or raw 768 bytes)"},
    {"remap-format", 0, "rgb|vga", SetRemapFormat, ShowRemapFormat, false,
     "a raw palette's bytes are 8-bit RGB or 6-bit VGA\n(guessed: vga when every byte is below 64)"},
    {"remap-nearest", 0, nullptr, SetRemapNearest, ShowRemapNearest, false,
     "a colour the palette lacks takes its nearest\n(redmean distance) instead of stopping the run"},
    // --decode --decompress takes --compress for the streams' format.
    {"compress", 0, "packbits|lz4", SetCompress, ShowCompress, true,
     "list the bytes packed: each block (after its\nlayout) or whole-file pieces, as PackBits or\nLZ4 "
     "block streams, each after its length as a\n16-bit little-endian word; a --tilemap stays\nunpacked"},
    {"piece", 0, "N", SetPiece, ShowPiece, false,
     "whole-file mode: --compress packs pieces of at\nmost N bytes (32k, at most 65535)"},
    {"decompressor", 0, nullptr, SwitchOn<&L::Decompressor>, ShowOn<&L::Decompressor>, false,
     "after the data, NAME_unpack: an 8086 routine\n(DS:SI a stream, ES:DI the output) or a C\nfunction "
     "that unpacks one stream"},
    {"raw", 0, nullptr, Flag<&V::raw>, ShowFlag<&V::raw>, false, "take a picture file as raw bytes"},
    {"info", 0, nullptr, Flag<&V::info>, ShowFlag<&V::info>, false,
     "with INPUT alone: what Terevox sees in it\n(format, size, bits, colours, MaxSize)"},
    {"decode", 0, nullptr, Flag<&V::decode>, ShowFlag<&V::decode>, true, "turn a listing back into bytes"},
    {"decompress", 0, nullptr, Flag<&V::decompress>, ShowFlag<&V::decompress>, true,
     "with --decode: unpack the streams of --compress\nand write their bytes"},
    {"radix", 0, "16", SetRadix, ShowRadix, true,
     "numbers without a prefix or suffix are hexadecimal\n(as in classic block listings; their block lines\nsay so "
     "themselves)"},
    {"progress", 0, nullptr, Flag<&V::progress>, ShowFlag<&V::progress>, false,
     "percent, bytes, rate and time left on standard\nerror while it is a terminal"},
    {"jobs", 0, "N", SetJobs, ShowJobs, false,
     "worker threads for a file output (the online\nCPUs, at most 8; 1: one writer in order)"},
    // Where this run's bookkeeping goes, not how it converts: no recipe
    // holds them.
    {"depfile", 0, "FILE", SetFile<&V::depfile, kFileName>, nullptr, true,
     "after a successful run, a Make dependency file:\nOUTPUT, then INPUT and the recipes read"},
    {"save-recipe", 0, "FILE", SetFile<&V::save_recipe, kFileName>, nullptr, true,
     "write the options given (those that differ from\nthe defaults) to FILE, read back by @FILE, and exit"},
    {"help", 'h', nullptr, Ask<OptionValues::kHelp>, nullptr, true, "show this help and exit"},
    {"version", 'V', nullptr, Ask<OptionValues::kVersion>, nullptr, true, "show the version and exit"},
};

}  // namespace

// The values to start from before any setter runs. A plain OptionValues is not enough: the six
// block options in it are 0 until SetDefaultOptions gives them their start values.
OptionValues OptionValues::Defaults() {
  OptionValues v;
  v.options.SetDefaultOptions();
  return v;
}

// The span refers to a constant table of static storage, so it and pointers to its rows stay valid
// for the whole program.
std::span<const OptionDef> OptionTable() { return kOptions; }

}  // namespace terevox
