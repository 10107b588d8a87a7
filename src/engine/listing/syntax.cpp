/*
 * Holds the table that fixes how each listing syntax writes its lines, and applies the name rules
 * that go with it. SyntaxOf and FindSyntax look up a row by value or by name. CheckName tests a
 * label against its row and then against the reserved words, and NameProblemText turns that result
 * into a message. DeriveName works the other way and builds a label from an input name. The table
 * is constant, so no state passes between calls.
 */
#include "engine/listing/syntax.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "engine/reserved_words.h"

namespace terevox {

namespace {

// The classic row has to stay first, because SyntaxOf falls back to row 0. Designated initializers
// must follow the field order of SyntaxInfo, and a field left out takes its default from there.
// The "0" prefix in the MASM row lets a value such as 0FFh begin with a digit, without which it
// would read as a name.
constexpr SyntaxInfo kSyntaxes[] = {
    {.syntax = Syntax::kClassic,
     .name = "classic",
     .directive = {"DB", "DW", "DD"},
     .line_prefix = {"   DB ", "   DW ", "     DD "},
     .block_prefix = " DB ",
     .value_prefix = "0",
     .value_suffix = "h",
     .label = LabelForm::kLabelDirective,
     .comment_open = ";",
     .crlf = true,
     .cp437 = true,
     .end_line_ends = false,
     .block_comment = "\xCD\xCD\xCD\xCD\xCD\xCD\x10",
     .line_end_first = true,
     .empty_rows = true,
     .block_value_suffix = "",
     .label_as_stored = true,
     .names = {nullptr, nullptr, 0}},
    {.syntax = Syntax::kMasm,
     .name = "masm",
     .directive = {"DB", "DW", "DD"},
     .line_prefix = {"   DB ", "   DW ", "     DD "},
     .block_prefix = " DB ",
     .value_prefix = "0",
     .value_suffix = "h",
     .upper_digits = true,
     .label = LabelForm::kLabelDirective,
     .comment_open = ";",
     .crlf = true,
     .cp437 = true,
     .end_line_ends = false,
     .names = {"_@$?", "_@$?", 247}},
    {.syntax = Syntax::kNasm,
     .name = "nasm",
     .directive = {"db", "dw", "dd"},
     .line_prefix = {"   db ", "   dw ", "   dd "},
     .block_prefix = "   db ",
     .value_prefix = "0x",
     .label = LabelForm::kColon,
     .comment_open = ";",
     .names = {"_.?", "_$@.?", 0}},
    {.syntax = Syntax::kGas,
     .name = "gas",
     .directive = {".byte", ".2byte", ".4byte"},
     .line_prefix = {"   .byte ", "   .2byte ", "   .4byte "},
     .block_prefix = "   .byte ",
     .value_prefix = "0x",
     .label = LabelForm::kColon,
     .comment_open = "#",
     .names = {"_.", "_.$", 0}},
    {.syntax = Syntax::kCa65,
     .name = "ca65",
     .directive = {".byte", ".word", ".dword"},
     .line_prefix = {"   .byte ", "   .word ", "   .dword "},
     .block_prefix = "   .byte ",
     .value_prefix = "$",
     .label = LabelForm::kColon,
     .comment_open = ";",
     .names = {"_", "_", 0}},
    {.syntax = Syntax::kC,
     .name = "c",
     .directive = {"unsigned char", "uint16_t", "uint32_t"},
     .line_prefix = {"  ", "  ", "  "},
     .block_prefix = "  ",
     .value_prefix = "0x",
     .keep_last_comma = true,
     .label = LabelForm::kCArray,
     .comment_open = "/*",
     .comment_close = " */",
     .names = {"_", "_", 0}},
};

// Plain ASCII ranges do not depend on the locale, so a byte from 80h up is never taken for a
// letter.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character of a name for a message: as the user typed it (UTF-8).
std::string Shown(char c) {
  // As a signed char, a byte from 80h up would be negative and pass for a control character in the
  // test below.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127) {
    char hex[16];
    // A control character cannot be shown as itself, so byte 27 appears as "byte 1Bh".
    std::snprintf(hex, sizeof hex, "byte %02Xh", u);
    return hex;
  }
  return "'" + Cp437ToUtf8(std::string_view(&c, 1)) + "'";
}

}  // namespace

const SyntaxInfo& SyntaxOf(Syntax syntax) {
  for (const SyntaxInfo& s : kSyntaxes)
    if (s.syntax == syntax) return s;
  // Reached only by a value that has no row; the caller still gets a reference to a valid one.
  return kSyntaxes[0];
}

const SyntaxInfo* FindSyntax(std::string_view name) {
  for (const SyntaxInfo& s : kSyntaxes)
    if (name == s.name) return &s;
  return nullptr;
}

std::string SyntaxNames() {
  std::string names;
  constexpr size_t n = sizeof kSyntaxes / sizeof kSyntaxes[0];
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) names += i + 1 == n ? " or " : ", ";
    names += kSyntaxes[i].name;
  }
  return names;
}

NameCheck CheckName(Syntax syntax, std::string_view name) {
  const NameRule& rule = SyntaxOf(syntax).names;
  if (rule.first_extra == nullptr) return {};  // classic: the name as stored
  if (name.empty()) return {NameProblem::kEmpty, 0};
  // Here `at` carries the permitted length instead of a position, and NameProblemText prints it as
  // that.
  if (rule.max_length != 0 && name.size() > rule.max_length) return {NameProblem::kTooLong, rule.max_length};
  if (!IsLetter(name[0]) && std::strchr(rule.first_extra, name[0]) == nullptr) return {NameProblem::kFirst, 0};
  // Digits count from the second character on: "a9" passes this loop, while "9a" has already
  // failed with kFirst.
  for (size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    // strchr also matches the terminating zero of its string, so a zero byte has to be refused
    // separately.
    if (c == '\0' || (!IsLetter(c) && !IsDigit(c) && std::strchr(rule.rest_extra, c) == nullptr))
      return {NameProblem::kCharacter, i};
  }
  if (const ReservedList* list = ReservedBy(syntax, name)) return {NameProblem::kReserved, 0, list->tool};
  return {};
}

std::string NameProblemText(Syntax syntax, std::string_view name, const NameCheck& check) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  const std::string quoted = "label '" + Cp437ToUtf8(name) + "'";
  const std::string in = std::string(" in ") + s.name;
  // kFirst and kCharacter index into `name`, so `check` has to come from CheckName on this same
  // name.
  switch (check.problem) {
    case NameProblem::kNone: return {};
    case NameProblem::kEmpty: return "an empty label is no name" + in;
    case NameProblem::kTooLong:
      return quoted + " is longer than the " + std::to_string(check.at) + " characters a name may have" + in;
    case NameProblem::kFirst:
      return quoted + " is not a name" + in + ": it may not begin with " + Shown(name[0]);
    case NameProblem::kCharacter:
      return quoted + " is not a name" + in + ": " + Shown(name[check.at]) + " is not allowed in a name";
    case NameProblem::kReserved:
      return quoted + " is a register or reserved word" + in + " (reserved by " + check.tool + ")";
  }
  return {};
}

std::string DeriveName(Syntax syntax, std::string_view input_name) {
  std::string name;
  // No syntax with name rules lets a name begin with a digit: "9a.bin" becomes "__9a_bin".
  if (!input_name.empty() && IsDigit(input_name[0])) name = "__";
  // The loop goes by bytes, so a letter that takes two bytes in UTF-8 leaves two "_".
  for (char c : input_name) name += IsLetter(c) || IsDigit(c) ? c : '_';
  if (name.empty()) name = "data";
  const size_t max = SyntaxOf(syntax).names.max_length;
  // The cut comes before the reserved words are looked up, since the shortened name may itself be
  // one.
  if (max != 0 && name.size() > max) name.resize(max);
  // Letters, digits and "_" make a name in every syntax; a reserved word
  // becomes a free one with a "_" after it, a name kept by its beginning
  // with "data" in front.
  while (const ReservedList* list = ReservedBy(syntax, name)) {
    // A "_" at the end would leave the reserved beginning in place and the loop would go on, so
    // the change is made in front. Each new name is looked up again before it is returned.
    if (list->rule_is_prefix) name = "data" + name;
    else name += '_';
  }
  return name;
}

}  // namespace terevox
