/*
 * Holds the table of listing dialects and decides which label names each one accepts. SyntaxOf and
 * FindSyntax pick a row of the table, by enum value or by name. CheckName applies the row's name
 * rule and returns the first problem it meets, which NameProblemText turns into a message.
 * DeriveName goes the other way, building a name from an input name and using CheckName to get
 * clear of reserved words. The tables are constant and nothing else is shared, so the calls may
 * come in any order.
 */
#include "engine/syntax.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"

namespace terevox {

namespace {

// x86 registers and size words that nasm refuses as a label, whatever the
// case; instruction names it takes ("mov:" is a label).
constexpr const char* kNasmWords[] = {
    "al", "ah", "ax", "eax", "rax", "bl", "bh", "bx", "ebx", "rbx", "cl", "ch", "cx", "ecx", "rcx",
    "dl", "dh", "dx", "edx", "rdx", "si", "esi", "rsi", "sil", "di", "edi", "rdi", "dil", "sp", "esp",
    "rsp", "spl", "bp", "ebp", "rbp", "bpl", "cs", "ds", "es", "fs", "gs", "ss", "byte", "word",
    "dword", "qword", "tword", "oword", "yword", "zword", "far", "near", "short", "strict", "to", "abs",
    "rel", "nosplit", "seg", "wrt", "times", "?", nullptr};
// The list ",b,w,d" begins with an empty suffix, so r8 is reserved as well as r8b, r8w and r8d.
// The entry with the null prefix is what stops the loops in IsReserved and ReservedNames.
constexpr NumberedNames kNasmFamilies[] = {
    {"r", 8, 15, ",b,w,d"}, {"xmm", 0, 31, ""}, {"ymm", 0, 31, ""}, {"zmm", 0, 31, ""}, {"mm", 0, 7, ""},
    {"st", 0, 7, ""},         {"k", 0, 7, ""},    {"cr", 0, 15, ""},  {"dr", 0, 15, ""},  {"tr", 0, 7, ""},
    {"bnd", 0, 3, ""},        {nullptr, 0, 0, nullptr}};

// MASM's registers, data and type words and operators. Its instruction
// names are reserved too; there is no MASM here to list them against.
constexpr const char* kMasmWords[] = {
    "al", "ah", "ax", "eax", "bl", "bh", "bx", "ebx", "cl", "ch", "cx", "ecx", "dl", "dh", "dx", "edx",
    "si", "esi", "di", "edi", "sp", "esp", "bp", "ebp", "cs", "ds", "es", "fs", "gs", "ss", "st",
    "byte", "sbyte", "word", "sword", "dword", "sdword", "fword", "qword", "tbyte", "real4", "real8",
    "real10", "db", "dw", "dd", "df", "dq", "dt", "label", "ptr", "offset", "seg", "segment", "ends",
    "proc", "endp", "end", "equ", "org", "assume", "type", "this", "short", "near", "far", "dup", "and",
    "or", "xor", "not", "shl", "shr", "mod", "eq", "ne", "lt", "le", "gt", "ge", "high", "low", "size",
    "length", "sizeof", "lengthof", "include", "public", "extrn", "extern", "comm", "name", "title",
    "page", "struc", "struct", "union", "record", "macro", "endm", "rept", "irp", "irpc", "if", "else",
    "endif", "even", "align", "$", "?", nullptr};
// The first number matters here too: tr3 to tr7 are reserved, while tr2 stays free as a label.
constexpr NumberedNames kMasmFamilies[] = {
    {"cr", 0, 4, ""}, {"dr", 0, 7, ""}, {"tr", 3, 7, ""}, {"mm", 0, 7, ""}, {"xmm", 0, 15, ""},
    {nullptr, 0, 0, nullptr}};

// GNU as takes any name of its characters as a symbol.
constexpr const char* kGasWords[] = {nullptr};

// The 6502's registers and instructions (ca65's default processor).
constexpr const char* kCa65Words[] = {
    "a",   "x",   "y",   "adc", "and", "asl", "bcc", "bcs", "beq", "bit", "bmi", "bne", "bpl", "brk",
    "bvc", "bvs", "clc", "cld", "cli", "clv", "cmp", "cpx", "cpy", "dec", "dex", "dey", "eor", "inc",
    "inx", "iny", "jmp", "jsr", "lda", "ldx", "ldy", "lsr", "nop", "ora", "pha", "php", "pla", "plp",
    "rol", "ror", "rti", "rts", "sbc", "sec", "sed", "sei", "sta", "stx", "sty", "tax", "tay", "tsx",
    "txa", "txs", "tya", nullptr};

// C's keywords (up to C23) and the one object-like macro of <stddef.h>.
constexpr const char* kCWords[] = {
    "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue",
    "default", "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline",
    "int", "long", "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "struct", "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual",
    "union", "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt",
    "_Bool", "_Complex", "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local", "NULL", nullptr};

// Just the end entry. IsReserved and ReservedNames follow the families pointer without testing it,
// so a syntax that has a word list but no families needs this list and not nullptr.
constexpr NumberedNames kNoFamilies[] = {{nullptr, 0, 0, nullptr}};

// The values follow the field order of SyntaxInfo, so a field inserted there must be inserted in
// each row as well. The classic row has to stay first because SyntaxOf falls back on row 0. Its
// null first_extra makes CheckName accept any name and its null words make ReservedNames return
// nothing; the other rows need real pointers in both places, and in rest_extra and families.
constexpr SyntaxInfo kSyntaxes[] = {
    {Syntax::kClassic, "classic", {"DB", "DW", "DD"}, {"   DB ", "   DW ", "     DD "}, " DB ", "0", "h", false,
     false, LabelForm::kLabelDirective, ";", "", true, true, false,
     {nullptr, nullptr, false, nullptr, nullptr, false, 0}},
    {Syntax::kMasm, "masm", {"DB", "DW", "DD"}, {"   DB ", "   DW ", "     DD "}, " DB ", "0", "h", true, false,
     LabelForm::kLabelDirective, ";", "", true, true, false,
     {"_@$?", "_@$?", true, kMasmWords, kMasmFamilies, false, 247}},
    {Syntax::kNasm, "nasm", {"db", "dw", "dd"}, {"   db ", "   dw ", "   dd "}, "   db ", "0x", "", false, false,
     LabelForm::kColon, ";", "", false, false, true, {"_.?", "_$#@~.?", true, kNasmWords, kNasmFamilies, false, 0}},
    {Syntax::kGas, "gas", {".byte", ".2byte", ".4byte"}, {"   .byte ", "   .2byte ", "   .4byte "}, "   .byte ", "0x",
     "", false, false, LabelForm::kColon, "#", "", false, false, true,
     {"_.", "_.$", false, kGasWords, kNoFamilies, false, 0}},
    {Syntax::kCa65, "ca65", {".byte", ".word", ".dword"}, {"   .byte ", "   .word ", "   .dword "}, "   .byte ", "$",
     "", false, false, LabelForm::kColon, ";", "", false, false, true,
     {"_", "_", true, kCa65Words, kNoFamilies, false, 0}},
    {Syntax::kC, "c", {"unsigned char", "uint16_t", "uint32_t"}, {"  ", "  ", "  "}, "  ", "0x", "", false, true,
     LabelForm::kCArray, "/*", " */", false, false, true, {"_", "_", false, kCWords, kNoFamilies, true, 0}},
};

// These three know ASCII only, whatever the locale: a code page 437 letter above 127 is no letter
// here and is never folded to lower case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameWord(std::string_view a, std::string_view b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ignore_case ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i]) return false;
  return true;
}

// Calls f with each suffix of a comma-separated list ("" included).
template <typename F>
void EachSuffix(const char* list, F f) {
  // ",b,w,d" gives the calls "", "b", "w" and "d", and an empty list gives one call with "". At
  // the last item comma is npos, which substr takes as "up to the end".
  std::string_view rest(list);
  for (;;) {
    const size_t comma = rest.find(',');
    f(rest.substr(0, comma));
    if (comma == std::string_view::npos) return;
    rest.remove_prefix(comma + 1);
  }
}

// Tries each number of the family as text. "R10D" against r, 8 to 15, passes the prefix with case
// ignored, meets 10, and its tail "D" matches the suffix "d". Numbers are printed without leading
// zeros, so "r08" is not in the family.
bool InFamily(const NumberedNames& fam, std::string_view name, bool ignore_case) {
  const size_t plen = std::strlen(fam.prefix);
  // At least one character must follow the prefix, so a bare prefix never matches; MASM's plain
  // "st" is in its word list instead.
  if (name.size() <= plen || !SameWord(name.substr(0, plen), fam.prefix, ignore_case)) return false;
  bool found = false;
  for (int n = fam.first; n <= fam.last && !found; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    const std::string_view after = name.substr(plen);
    if (after.substr(0, std::strlen(number)) != number) continue;
    // A number may be only the start of a longer one. "xmm12" first meets 1, whose tail "2" is no
    // suffix, so the search goes on until 12 leaves an empty tail.
    const std::string_view tail = after.substr(std::strlen(number));
    EachSuffix(fam.suffixes, [&](std::string_view s) { found = found || SameWord(tail, s, ignore_case); });
  }
  return found;
}

// The typedef names (every name ending in "_t" is kept for types) and limit
// macros that the C listing's two headers may define.
bool IsCHeaderName(std::string_view name) {
  if (name.size() >= 2 && name.substr(name.size() - 2) == "_t") return true;
  static constexpr const char* kStems[] = {"INTPTR", "UINTPTR", "INTMAX", "UINTMAX", "PTRDIFF", "SIG_ATOMIC",
                                           "SIZE",   "WCHAR",   "WINT"};
  static constexpr const char* kWidthStems[] = {"INT", "UINT", "INT_LEAST", "UINT_LEAST", "INT_FAST", "UINT_FAST"};
  for (const char* suffix : {"_MIN", "_MAX", "_WIDTH"}) {
    const size_t slen = std::strlen(suffix);
    if (name.size() <= slen || name.substr(name.size() - slen) != suffix) continue;
    // "UINT_LEAST16_MAX" leaves the stem "UINT_LEAST16", found below as "UINT_LEAST" plus "16".
    // Case counts throughout, as it does in C.
    const std::string_view stem = name.substr(0, name.size() - slen);
    for (const char* s : kStems)
      if (stem == s) return true;
    for (const char* s : kWidthStems)
      for (const char* bits : {"8", "16", "32", "64"})
        if (stem == std::string(s) + bits) return true;
  }
  return false;
}

// Needs a rule with non-null words and families; CheckName returns before this call for the
// classic rule, which has neither.
bool IsReserved(const NameRule& rule, std::string_view name) {
  for (const char* const* w = rule.words; *w != nullptr; ++w)
    if (SameWord(name, *w, rule.ignore_case)) return true;
  for (const NumberedNames* f = rule.families; f->prefix != nullptr; ++f)
    if (InFamily(*f, name, rule.ignore_case)) return true;
  return rule.c_header_names && IsCHeaderName(name);
}

// A character of a name for a message: as the user typed it (UTF-8).
std::string Shown(char c) {
  // Where char is signed, a byte above 127 would be negative and pass for a control character in
  // the test below. A tab is shown as "byte 09h", since printing it raw would upset the message.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte %02Xh", u);
    return hex;
  }
  return "'" + Cp437ToUtf8(std::string_view(&c, 1)) + "'";
}

}  // namespace

// Always gives a row: an enum value without one gets the classic row. The reference is into a
// constant table and stays valid for the whole run.
const SyntaxInfo& SyntaxOf(Syntax syntax) {
  for (const SyntaxInfo& s : kSyntaxes)
    if (s.syntax == syntax) return s;
  return kSyntaxes[0];
}

// The match is exact, case included, and there is no fallback, so the caller must handle nullptr.
const SyntaxInfo* FindSyntax(std::string_view name) {
  for (const SyntaxInfo& s : kSyntaxes)
    if (name == s.name) return &s;
  return nullptr;
}

std::string SyntaxNames() {
  std::string names;
  constexpr size_t n = sizeof kSyntaxes / sizeof kSyntaxes[0];
  for (size_t i = 0; i < n; ++i) {
    // With six rows, i = 5 gets " or " in front and 1 to 4 get ", ".
    if (i > 0) names += i + 1 == n ? " or " : ", ";
    names += kSyntaxes[i].name;
  }
  return names;
}

std::vector<std::string> ReservedNames(Syntax syntax) {
  const NameRule& rule = SyntaxOf(syntax).names;
  std::vector<std::string> all;
  if (rule.words == nullptr) return all;
  for (const char* const* w = rule.words; *w != nullptr; ++w) all.emplace_back(*w);
  // The nasm entry for r, 8 to 15 with four suffixes, adds 32 names here, from "r8" to "r15d".
  for (const NumberedNames* f = rule.families; f->prefix != nullptr; ++f)
    for (int n = f->first; n <= f->last; ++n)
      EachSuffix(f->suffixes, [&](std::string_view s) { all.push_back(f->prefix + std::to_string(n) + std::string(s)); });
  return all;
}

// The order of the tests decides which problem is reported when a name has several. It also
// matters for the code: the empty test must come before name[0] is read.
NameCheck CheckName(Syntax syntax, std::string_view name) {
  const NameRule& rule = SyntaxOf(syntax).names;
  if (rule.first_extra == nullptr) return {};  // classic: the name as stored
  if (name.empty()) return {NameProblem::kEmpty, 0};
  // For this problem `at` carries the limit, not a position: 248 characters in masm give
  // {kTooLong, 247}, and NameProblemText prints that number.
  if (rule.max_length != 0 && name.size() > rule.max_length) return {NameProblem::kTooLong, rule.max_length};
  if (!IsLetter(name[0]) && std::strchr(rule.first_extra, name[0]) == nullptr) return {NameProblem::kFirst, 0};
  for (size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    // strchr also finds the NUL that ends rest_extra, so without its own test a '\0' inside the
    // name would count as allowed.
    if (c == '\0' || (!IsLetter(c) && !IsDigit(c) && std::strchr(rule.rest_extra, c) == nullptr))
      return {NameProblem::kCharacter, i};
  }
  if (IsReserved(rule, name)) return {NameProblem::kReserved, 0};
  return {};
}

// The check must be CheckName's answer for this same syntax and name: name[0] and name[check.at]
// are read without a range test.
std::string NameProblemText(Syntax syntax, std::string_view name, const NameCheck& check) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  const std::string quoted = "label '" + Cp437ToUtf8(name) + "'";
  const std::string in = std::string(" in ") + s.name;
  switch (check.problem) {
    case NameProblem::kNone: return {};
    case NameProblem::kEmpty: return "an empty label is no name" + in;
    case NameProblem::kTooLong:
      return quoted + " is longer than the " + std::to_string(check.at) + " characters a name may have" + in;
    case NameProblem::kFirst:
      return quoted + " is not a name" + in + ": it may not begin with " + Shown(name[0]);
    case NameProblem::kCharacter:
      return quoted + " is not a name" + in + ": " + Shown(name[check.at]) + " is not allowed in a name";
    case NameProblem::kReserved: return quoted + " is a register or reserved word" + in;
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return {};
}

// "3d-logo.pcx" becomes "__3d_logo_pcx". Directory separators are replaced like other characters,
// so "src/a.bin" becomes "src_a_bin".
std::string DeriveName(Syntax syntax, std::string_view input_name) {
  std::string name;
  if (!input_name.empty() && IsDigit(input_name[0])) name = "__";
  for (char c : input_name) name += IsLetter(c) || IsDigit(c) ? c : '_';
  // Only an empty input name gets here with nothing, since each input character adds one to the
  // name.
  if (name.empty()) name = "data";
  const size_t max = SyntaxOf(syntax).names.max_length;
  // Cutting comes before the loop below. The loop cannot push a name past the limit again, because
  // it lengthens only reserved words and those are far shorter than 247 characters.
  if (max != 0 && name.size() > max) name.resize(max);
  // Letters, digits and "_" make a name in every syntax; a reserved word
  // becomes a free one with a "_" after it.
  while (CheckName(syntax, name).problem == NameProblem::kReserved) name += '_';
  return name;
}

}  // namespace terevox
