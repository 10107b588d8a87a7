// Syntax guessing: the tables of what each syntax takes, and the decoder's
// narrowing of its candidates as the tokens come.
#include "decode/syntax_guess.h"

#include <cstring>

#include "decode/decoder.h"

namespace terevox::decoding {

// Classifies the words of a listing by the syntaxes that take them, so that the decoder can drop
// the candidates that do not fit. The lookups scan small tables; the one for map-size constants
// matches a whole statement and returns its end along with its syntax bits. The Decoder members at
// the end work on the shared candidates_: one words the error when no candidate is left, the other
// searches a comment for hints about the values. FindDirective picks the first three rows here by
// position, so db, dw and dd must stay in front, in this order.
constexpr DataDirective kDataDirectives[] = {
    {"db", 1, kMasmLike | kNasm},  {"dw", 2, kMasmLike | kNasm}, {"dd", 4, kMasmLike | kNasm},
    {".byte", 1, kGas | kCa65},    {".2byte", 2, kGas},          {".4byte", 4, kGas},
    {".word", 2, kGas | kCa65},    {".short", 2, kGas},          {".long", 4, kGas},
    {".dword", 4, kCa65},
};

const DataDirective* FindDirective(std::string_view word) {
  // A two-letter word in d is settled without the scan: "dq" gives null here, and IsNotData then
  // knows it by name.
  if (word.size() == 2 && kChars.lower[static_cast<uint8_t>(word[0])] == 'd') {
    switch (kChars.lower[static_cast<uint8_t>(word[1])]) {
      case 'b': return &kDataDirectives[0];
      case 'w': return &kDataDirectives[1];
      case 'd': return &kDataDirectives[2];
      default: return nullptr;
    }
  }
  if (word.empty() || word[0] != '.') return nullptr;
  for (const DataDirective& d : kDataDirectives)
    if (WordIs(word, d.name)) return &d;
  return nullptr;
}

constexpr const char* kNotData[] = {
    "equ",     "=",        "org",     ".org",      "dup",     "times",   "macro",    "endm",     ".macro",
    ".endm",   ".endmacro", "include", ".include", "incbin",  ".incbin", "segment",  "section",  ".section",
    ".segment", ".text",   ".data",   ".rodata",   ".bss",    "resb",    "resw",     "resd",     ".res",
    ".fill",   ".space",   ".skip",   ".zero",     ".equ",    ".set",    ".define",  "align",    ".align",
    ".p2align", "even",    "end",     ".end",      "assume",  "proc",    "endp",     "bits",     "use16",
    "use32",   "cpu",      ".model",  ".code",     ".radix",  "global",  "extern",   ".globl",   ".global",
    ".export", ".import",  "struc",   ".struct",   "dq",      "dt",      "df",       ".quad",    ".ascii",
    ".asciz",  ".string",  ".asciiz", "public",    "db?",     "if",       ".if",      "ifdef",
};

bool IsNotData(std::string_view word) {
  for (const char* name : kNotData)
    if (WordIs(word, name)) return true;
  return false;
}

// What the routines of --sprite-code begin with: a listing of code.
constexpr const char* kCode[] = {"bits", ".intel_syntax", ".code16", "proc", "mov", "out", "ret"};

bool IsCode(std::string_view word) {
  for (const char* name : kCode)
    if (WordIs(word, name)) return true;
  return false;
}

namespace {

// The forms, a token each between blanks: N the constant's name, # its
// decimal value, anything else itself.
constexpr struct {
  // Places a form does not use stay empty, and the first empty one ends the match.
  std::string_view tokens[8];
  uint8_t syntaxes;
} kMapSizeForms[] = {
    {{"N", "equ", "#"}, kMasmLike | kNasm},
    {{"N", "=", "#"}, kCa65},
    {{".set", "N", ",", "#"}, kGas},
    {{"enum", "{", "N", "=", "#", "}", ";"}, kC},
};

// Past one token of a form at q, or null.
const uint8_t* MapSizeToken(std::string_view token, const uint8_t* q, const uint8_t* end) {
  const uint8_t* w = q;
  if (token == "#") {
    while (q < end && IsDigit(*q)) ++q;
    // The digits must end the word: "40" passes, "40h" does not.
    return q > w && (q == end || !IsIdent(*q)) ? q : nullptr;
  }
  // "N" is a single character too, but it can begin a word, so it falls through to the name check
  // below.
  if (token.size() == 1 && !IsIdentStart(static_cast<uint8_t>(token[0])))
    return q < end && *q == static_cast<uint8_t>(token[0]) ? q + 1 : nullptr;
  while (q < end && IsIdent(*q)) ++q;
  const std::string_view word(reinterpret_cast<const char*>(w), static_cast<size_t>(q - w));
  if (token == "N") return q > w && IsIdentStart(*w) && IsMapSizeName(word) ? q : nullptr;
  return WordIs(word, token) ? q : nullptr;
}

}  // namespace

bool IsMapSizeName(std::string_view name) {
  // The bare suffix is refused: "_map_width" fails, "a_map_width" passes.
  for (std::string_view suffix : {"_map_width", "_map_height"})
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  return false;
}

const uint8_t* MapSizeConstant(std::string_view first, const uint8_t* end, uint8_t& syntaxes) {
  // Turns away words that can begin none of the forms. "enum" must match in exact case, while
  // ".set" goes through WordIs.
  if (!IsMapSizeName(first) && !WordIs(first, ".set") && first != "enum") return nullptr;
  for (const auto& form : kMapSizeForms) {
    // Each form starts again at the first word. For "a_map_width = 40" the equ form fails at "=",
    // then the next one matches and yields kCa65.
    const uint8_t* q = reinterpret_cast<const uint8_t*>(first.data());
    for (std::string_view token : form.tokens) {
      if (token.empty() || q == nullptr) break;
      while (q < end && IsSpace(*q)) ++q;
      q = MapSizeToken(token, q, end);
    }
    if (q == nullptr) continue;
    while (q < end && IsSpace(*q)) ++q;
    // Set only on a match; a null return leaves the caller's value as it was.
    syntaxes = form.syntaxes;
    return q;
  }
  return nullptr;
}

constexpr const char* kLabelTypes[] = {"byte", "word", "dword", "qword", "fword", "tbyte", "near", "far"};

bool IsLabelType(std::string_view word) {
  for (const char* t : kLabelTypes)
    if (WordIs(word, t)) return true;
  return false;
}

std::string SyntaxList(uint8_t bits) {
  std::string names;
  int left = __builtin_popcount(bits);
  for (int k = 0; k < kSyntaxCount; ++k) {
    if (!(bits & (1 << k))) continue;
    names += SyntaxOf(static_cast<Syntax>(k)).name;
    --left;
    // left counts the names still to come: with three bits set it is 2 after the first name (",
    // "), 1 after the second (" or ") and 0 after the last.
    names += left > 1 ? ", " : left == 1 ? " or " : "";
  }
  return names;
}

void Decoder::NoSyntaxLeft(uint8_t bits, const uint8_t* at, const uint8_t* token_end) {
  // With a given syntax there is no earlier line to blame, so the message names that syntax
  // instead of the line that narrowed the candidates.
  if (options_.syntax_given)
    Fail(at, Quoted(at, token_end) + " is not " + SyntaxOf(options_.syntax).name + " syntax");
  Fail(at, "mixed syntaxes: " + Quoted(at, token_end) + " is " + SyntaxList(bits) + ", but line " +
               std::to_string(narrowed_line_) + " is " + SyntaxList(candidates_));
}

void Decoder::SemicolonComment() {
  const uint8_t* c = p_ + 1;
  // Every comparison below checks room first, so none reads past end_.
  const size_t room = static_cast<size_t>(end_ - c);
  // The whole marker, its arrow included: a comment of a row of box lines
  // (";═══════ sprites") is no marker.
  const bool marker = (room >= 7 && std::memcmp(c, "\xCD\xCD\xCD\xCD\xCD\xCD\x10", 7) == 0) ||
                      (room >= 21 && std::memcmp(c, "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
                                                    "\xE2\x95\x90\xE2\x96\xBA", 21) == 0);
  // Once the MASM-like syntaxes are ruled out, the marker is an ordinary comment rather than a
  // conflict.
  if (marker && (candidates_ & kMasmLike)) {
    Narrow(kMasmLike, p_, c + 6);
    marker_seen_ = true;
  }
  static constexpr std::string_view kRemark = " blocksize[x/y]";
  // The character between the first blank and the remark may take one byte or three, and its value
  // is not checked. With the 15 bytes of kRemark, that needs 17 or 19 bytes of room.
  for (size_t mark : {size_t{1}, size_t{3}}) {
    if (room >= 1 + mark + kRemark.size() && c[0] == ' ' &&
        std::memcmp(c + 1 + mark, kRemark.data(), kRemark.size()) == 0)
      block_remark_ = true;
  }
  SkipToLineEnd();
}

}  // namespace terevox::decoding
