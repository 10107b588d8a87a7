// The listing's dialects: one row per assembler syntax (and C) that says how
// its data lines, values, labels, comments and line ends are written, and
// the rules for the names (labels, C identifiers) each accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terevox {

enum class Syntax : uint8_t { kClassic, kMasm, kNasm, kGas, kCa65, kC };

// How a label line is written.
enum class LabelForm : uint8_t {
  kLabelDirective,  // "NAME LABEL BYTE"
  kColon,           // "NAME:"
  kCArray,          // the name of the C array
};

// Who may be a name in a syntax: the characters a name may begin with and
// the further characters it may hold (both besides the ASCII letters, which
// every syntax takes; digits may follow the first character everywhere).
// The words it keeps for itself are in reserved_words.h.
struct NameRule {
  const char* first_extra;
  const char* rest_extra;
  size_t max_length;                // 0: no limit
};

struct SyntaxInfo {
  Syntax syntax;
  const char* name;           // as --syntax takes it
  const char* directive[3];   // byte, word, dword data lines (C: the element type)
  // Whole-file data line up to its first value; the word and dword ones also
  // start the lines of the tile address table.
  const char* line_prefix[3];
  const char* block_prefix;   // block row up to its first value
  // A value: prefix, hex digits (most significant first), suffix.
  const char* value_prefix;
  const char* value_suffix = "";
  bool upper_digits = false;
  bool keep_last_comma = false;  // C: "0x00,0x01," (an initializer may end in ",")
  LabelForm label;
  const char* comment_open;   // a comment line: open + text + close
  const char* comment_close = "";
  bool crlf = false;          // line ends without --crlf
  bool cp437 = false;         // comments in code page 437 (else UTF-8)
  bool end_line_ends = true;  // a line end after the end line
  // The comment line that opens each block; "\x01" stands for the block's
  // number, x and y, in that order (all three or none).
  const char* block_comment = " block \x01 (x \x01, y \x01)";
  // Block mode: every line after the frame begins with its line end
  // instead of ending with it ("\r\n DB 000,001").
  bool line_end_first = false;
  bool empty_rows = false;       // a block row of no values still has its line
  // The values' suffix in block rows; nullptr: value_suffix. Block rows of
  // other values than "P" + two digits must keep value_suffix.
  const char* block_value_suffix = nullptr;
  // The label line names ASM_LabelName as stored (the empty name too) and
  // the type option in block mode as well.
  bool label_as_stored = false;
  NameRule names;
};

const SyntaxInfo& SyntaxOf(Syntax syntax);
// The row for a --syntax name, or nullptr.
const SyntaxInfo* FindSyntax(std::string_view name);
// "classic, masm, nasm, gas, ca65 or c", for messages and help.
std::string SyntaxNames();

// Why a name is refused; kNone when it is good.
enum class NameProblem : uint8_t { kNone, kEmpty, kTooLong, kFirst, kCharacter, kReserved };

struct NameCheck {
  NameProblem problem = NameProblem::kNone;
  size_t at = 0;  // the offending character (kFirst, kCharacter)
  const char* tool = nullptr;  // kReserved: who keeps the name ("nasm", "C++" ...)
  bool ok() const { return problem == NameProblem::kNone; }
};

// Whether `name` (code page 437 bytes) is a name the syntax accepts as its
// label. The classic syntax takes any name, the empty one included, as it
// always did.
NameCheck CheckName(Syntax syntax, std::string_view name);
// One line for the user: "label 'ax' is a register or reserved word in nasm
// (reserved by nasm)".
std::string NameProblemText(Syntax syntax, std::string_view name, const NameCheck& check);

// The name for data whose label was left empty, made from the input's name
// as given: every character but an ASCII letter or digit becomes "_", and a
// name that begins with a digit gets "__" in front (as `xxd -i` names its
// array). A name that is a reserved word of the syntax gets a "_" after it,
// one that a syntax keeps by its beginning (C's "__" names) "data" in front,
// so that the result is always a valid name there.
std::string DeriveName(Syntax syntax, std::string_view input_name);

}  // namespace terevox
