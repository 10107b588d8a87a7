// C declarations: the arrays a C listing holds (and the lengths and null
// pointers beside them), lists of values without a declaration, and C's
// character constants.
#include <cstring>
#include <string>

#include "decode/decoder.h"
#include "decode/fast_path.h"

namespace terevox::decoding {

namespace {

// The words of a C declaration before its name.
enum class CWord : uint8_t { kQualifier, kSign, kChar, kShort, kInt, kLong, kFixed };
struct CTypeWord {
  const char* name;
  CWord kind;
  uint8_t size;  // kFixed only
};
// Qualifiers may appear anywhere among the words but don't count as a type, so "static const x"
// still fails as an unknown type. Only kFixed rows state a size; CTypeWords derives the others
// from the combination of words.
constexpr CTypeWord kCTypeWords[] = {
    {"const", CWord::kQualifier, 0},  {"static", CWord::kQualifier, 0}, {"volatile", CWord::kQualifier, 0},
    {"extern", CWord::kQualifier, 0}, {"unsigned", CWord::kSign, 0},    {"signed", CWord::kSign, 0},
    {"char", CWord::kChar, 0},        {"short", CWord::kShort, 0},      {"int", CWord::kInt, 0},
    {"long", CWord::kLong, 0},        {"uint8_t", CWord::kFixed, 1},    {"int8_t", CWord::kFixed, 1},
    {"uint16_t", CWord::kFixed, 2},   {"int16_t", CWord::kFixed, 2},    {"uint32_t", CWord::kFixed, 4},
    {"int32_t", CWord::kFixed, 4},    {"uint64_t", CWord::kFixed, 8},   {"int64_t", CWord::kFixed, 8},
    {"size_t", CWord::kFixed, 8},
};

const CTypeWord* FindCTypeWord(std::string_view word) {
  for (const CTypeWord& w : kCTypeWords)
    if (word == w.name) return &w;  // C is case-sensitive
  return nullptr;
}

}  // namespace

bool IsCTypeWord(std::string_view word) { return FindCTypeWord(word) != nullptr; }

namespace {

// The word after a "#" at `s` (blanks between), as far as `end`; where it
// ends goes into `word_end`.
std::string_view HashWord(const uint8_t* s, const uint8_t* end, const uint8_t*& word_end) {
  const uint8_t* q = s + 1;
  while (q < end && (*q == ' ' || *q == '\t')) ++q;
  const uint8_t* w = q;
  while (q < end && IsIdent(*q)) ++q;
  word_end = q;
  return {reinterpret_cast<const char*>(w), static_cast<size_t>(q - w)};
}

}  // namespace

// While C is only one of several candidate syntaxes, a directive other than include can't be
// refused yet, so the first one is remembered with its position and the line is skipped. Once C is
// the only candidate it fails at once.
void Decoder::HashLine() {
  const uint8_t* s = p_;
  const uint8_t* word_end = nullptr;
  const bool include = HashWord(s, end_, word_end) == "include";
  if (!include && (candidates_ & kC)) {
    if (candidates_ == kC) Fail(s, Quoted(s, word_end) + " is not data");
    if (refused_hash_.line == 0) refused_hash_ = {line_, line_base_, Offset(s), Quoted(s, word_end)};
  }
  SkipToLineEnd();
}

// Used where the text is already being read as C, so anything but an include fails immediately. A
// backslash at the line's end carries the directive on, hence the continued lines are skipped too.
void Decoder::CHashLine() {
  const uint8_t* s = p_;
  const uint8_t* word_end = nullptr;
  if (HashWord(s, end_, word_end) != "include") Fail(s, Quoted(s, word_end) + " is not data");
  SkipToLineEnd();
  SkipContinuedLines(true);
}

void Decoder::RefusedHashLine() {
  FailAtOffset(refused_hash_.offset, refused_hash_.line, refused_hash_.line_base, refused_hash_.text + " is not data");
}

// Stops at the first character that is neither blank, line end, comment nor directive, or at the
// end of the input. Callers must still test AtEnd(), since returning doesn't mean there is
// something to read.
void Decoder::CSpace() {
  for (;;) {
    SkipSpaces();
    Ensure();
    const uint8_t c = *p_;
    if (AtEnd()) return;
    if (c == '\n') {
      NewLine();
    } else if (c == '#') {
      CHashLine();
    } else if (c == '/' && p_[1] == '/') {
      SkipToLineEnd();
      SkipContinuedLines(true);
    } else if (c == '/' && p_[1] == '*') {
      SkipBlockComment();
    } else {
      return;
    }
  }
}

// A digit, minus or quote can't begin a declaration, so it marks a bare list of values. Otherwise
// a word is read, and MapSizeLine gets the first chance at it before it is taken as the start of a
// declaration.
void Decoder::CDeclarations() {
  for (;;) {
    CSpace();
    if (AtEnd()) return;
    if (IsDigit(*p_) || *p_ == '-' || *p_ == '\'') {
      CList();
      continue;
    }
    if (!IsIdentStart(*p_)) Fail(p_, *p_ == ';' ? std::string("unexpected ';'") : Unexpected(*p_));
    const std::string_view w = Word();
    if (!MapSizeLine(w)) CDeclaration(w);
  }
}

// With no declared type, the first value's hex digits set the item size for the whole list: 0x1234
// has four and gives 2 bytes, 0x12345678 has eight and gives 4, and anything else, decimals
// included, gives 1. Or-ing 0x20 accepts 0X as well as 0x.
void Decoder::CList() {
  const uint8_t* q = p_ + (*p_ == '-');
  size_t digits = 0;
  if (q[0] == '0' && (q[1] | 0x20) == 'x')
    while (kChars.digit[q[2 + digits]] < 16) ++digits;
  CListFrom(digits == 4 ? 2 : digits == 8 ? 4 : 1, kAtValue);
}

// `at` says which step to enter first, so a list cut off by the end of the input can go on where
// it stopped: after a value a comma is still due, after a comma another value. Suspending saves
// the size and that step; c_list_ is zeroed on entry, so it stays 0 when the list ends normally.
void Decoder::CListFrom(unsigned size, ListAt at) {
  static constexpr std::string_view kTypes[] = {"unsigned char", "uint16_t", "uint32_t"};
  const std::string_view type = kTypes[size == 1 ? 0 : size == 2 ? 1 : 2];
  c_list_ = 0;
  auto suspend = [&](ListAt where) {
    if (!AtEnd() || !may_suspend_) return;
    c_list_ = static_cast<uint8_t>(size);
    c_list_at_ = where;
    throw Suspend{};
  };
  for (;;) {
    if (at == kAtValue) {
      Ensure();
      if (!FastValues(size)) CValue(size, type);
    }
    if (at != kAfterComma) {
      CSpace();
      suspend(kAfterValue);
      if (*p_ != ',') return;
      ++p_;
    }
    CSpace();
    suspend(kAfterComma);
    if (AtEnd() || !(IsDigit(*p_) || *p_ == '-' || *p_ == '\'')) return;  // a list may end in ","
    at = kAtValue;
  }
}

void Decoder::Expect(uint8_t c, const char* what) {
  CSpace();
  if (*p_ != c || AtEnd()) Fail(p_, std::string("expected ") + what);
  ++p_;
}

// Takes the first word in `w` and leaves the declared name there, being the first word that is not
// a C type word. The collected words omit qualifiers, so messages name "unsigned char" for a
// "static const unsigned char" array.
Decoder::CType Decoder::CTypeWords(std::string_view& w) {
  CType type{"", Begin(w), 0, false};
  bool any_type = false, is_char = false, is_short = false;
  int longs = 0;
  unsigned fixed = 0;
  for (;;) {
    const CTypeWord* t = FindCTypeWord(w);
    if (t == nullptr) break;
    if (t->kind != CWord::kQualifier) {
      if (type.words.empty()) type.at = Begin(w);
      if (!type.words.empty()) type.words += ' ';
      type.words += w;
      any_type = true;
      is_char |= t->kind == CWord::kChar;
      is_short |= t->kind == CWord::kShort;
      longs += t->kind == CWord::kLong;
      if (t->kind == CWord::kFixed) fixed = t->size;
    }
    CSpace();
    if (*p_ == '*' && any_type && !type.pointer) {  // "unsigned char *const name"
      type.pointer = true;
      ++p_;
      CSpace();
    }
    if (!IsIdentStart(*p_)) Fail(p_, "expected a name");
    w = Word();
  }
  if (!any_type) Fail(Begin(w), "unknown type " + Quoted(Begin(w), End(w)));
  // The order settles mixed words: "unsigned short int" is 2 because short is tested before the
  // default, "long int" is 8, and "unsigned" alone falls through to 4.
  type.size = fixed != 0 ? fixed : is_char ? 1 : is_short ? 2 : longs > 0 ? 8 : 4;
  return type;
}

// Empty brackets return false and leave `declared` untouched, so the array takes its length from
// its values. Where the digits are C only when read as octal, the octal value is the count.
bool Decoder::CArrayCount(uint64_t& declared) {
  ++p_;
  CSpace();
  bool has_count = false;
  if (IsDigit(*p_)) {
    const uint8_t* s = p_;
    while (IsIdent(*p_)) ++p_;
    const NumberReading r = ReadNumber(s, p_, false);
    if (!(r.syntaxes & kC) && !(r.octal_syntaxes & kC)) Fail(s, Quoted(s, p_) + " is not a number");
    declared = r.syntaxes & kC ? r.value : r.octal;
    has_count = true;
  }
  Expect(']', "']'");
  CSpace();
  return has_count;
}

// The character after 0 must not continue the token, so 0x1234 is refused as an address instead of
// being read as a zero.
void Decoder::CNullPointer() {
  const uint8_t* s = p_;
  bool null = false;
  if (IsIdentStart(*p_)) {
    null = Word() == "NULL";
  } else if (*p_ == '0' && !IsIdent(p_[1])) {
    ++p_;
    null = true;
  }
  if (!null) Fail(s, "an address is not data");
  Expect(';', "';'");
}

void Decoder::CScalar() {
  const uint8_t* s = p_;
  if (*p_ == '-') ++p_;
  if (!IsDigit(*p_)) Fail(s, "expected a number");
  while (IsIdent(*p_)) ++p_;
  Expect(';', "';'");
}

// The name is copied because `w` only views the input, which is read further before messages need
// it. Pointers and scalars return before the item size is checked, so a size_t length beside an
// array is accepted although an array of 8-byte items is refused.
void Decoder::CDeclaration(std::string_view first) {
  std::string_view w = first;
  const CType type = CTypeWords(w);
  const std::string name(w);
  const uint8_t* name_at = Begin(w);
  CSpace();
  const bool array = *p_ == '[';
  uint64_t declared = 0;
  const bool has_count = array && CArrayCount(declared);
  if (*p_ == ';') Fail(name_at, "'" + Text(name) + "' has no initialiser");
  if (type.pointer && array) Fail(name_at, "'" + Text(name) + "' is a table of addresses: not data");
  Expect('=', "'='");
  CSpace();
  if (type.pointer) {
    // The C listing of no data: a null pointer, as C has no empty array.
    CNullPointer();
    return;
  }
  if (!array) {
    // A scalar: the length beside the array, not data of its own.
    CScalar();
    return;
  }
  if (*p_ == '"') Fail(p_, "string initialisers are not data here: list the values in { }");
  if (type.size != 1 && type.size != 2 && type.size != 4)
    Fail(type.at, "'" + Text(type.words) + "' items are not bytes, words or double words");
  Expect('{', "'{'");
  CArrayValues(type.size, type.words, name, has_count, declared);
}

// Suspends only when no count was declared, as `count` is local and would be lost; the size and
// type words are all that is kept. A comma returns to the top of the loop, where '}' is also
// accepted, so a trailing comma is fine.
void Decoder::CArrayValues(unsigned size, const std::string& type, const std::string& name, bool has_count,
                  uint64_t declared) {
  uint64_t count = 0;
  c_array_ = 0;
  for (;;) {
    CSpace();
    if (AtEnd() && may_suspend_ && !has_count) {
      c_array_ = static_cast<uint8_t>(size);
      c_type_ = type;
      throw Suspend{};
    }
    if (*p_ == '}') break;
    const uint8_t* at = p_;
    // Runs of the writer's values at once, unless a declared size is to
    // be counted value by value.
    const uint64_t before = Emitted();
    Ensure();
    if (has_count || !FastValues(size)) CValue(size, type);
    // Counted from the bytes emitted, since one FastValues call may take several values: 8 more
    // bytes of 2-byte items are 4 values.
    count += (Emitted() - before) / size;
    if (has_count && count > declared)
      Fail(at, "too many values for '" + Text(name) + "[" + std::to_string(declared) + "]'");
    CSpace();
    if (*p_ == ',') {
      ++p_;
      continue;
    }
    if (*p_ == '}') break;
    if (AtEnd()) Fail(p_, "expected '}'");
    AfterValue();
  }
  ++p_;
  // The check in the loop keeps count at or below declared, so this can't wrap: uint16_t a[4] =
  // {1, 2} adds (4 - 2) * 2 = 4 zero bytes.
  if (has_count) PutZeros((declared - count) * size);  // C fills the rest with zeros
  Expect(';', "';'");
}

void Decoder::CValue(unsigned size, std::string_view type) {
  Ensure();
  const uint8_t* token = p_;
  bool negative = false;
  if (*p_ == '-') {
    negative = true;
    ++p_;
  }
  if (IsDigit(*p_)) {
    Number(token, size, type, negative);
    return;
  }
  if (*p_ == '\'') {
    const uint32_t c = CharConstant();
    Emit(c, negative, size, token, type);
    return;
  }
  if (IsIdentStart(*p_)) {
    Word();
    Fail(token, Quoted(token, p_) + " is not a value: symbols and expressions are not data");
  }
  if (AtEnd() || *p_ == ',') Fail(p_, "expected a value");
  Fail(p_, Unexpected(*p_));
}

// Starts on the opening quote and ends past the closing one.
uint32_t Decoder::CharConstant() {
  const uint8_t* token = p_++;
  auto next = [&]() -> uint8_t {
    if (AtEnd() || *p_ == '\n') Fail(token, "unterminated character constant");
    return *p_++;
  };
  uint32_t v = 0;
  if (*p_ == '\\') {
    ++p_;
    const uint8_t e = next();
    // Pairs of escape letter and resulting byte. Only a match at an even index is a letter, and e
    // != 0 is tested because strchr also finds the string's terminator.
    static constexpr char kSimple[] = "n\nt\tr\ra\ab\bf\fv\ve\x1b\\\\''\"\"??";
    const char* simple = std::strchr(kSimple, e);
    if (e >= '0' && e <= '7') {
      v = e - '0';
      // At most three octal digits in all: '\101' goes 1, 8, 65.
      for (int k = 0; k < 2 && *p_ >= '0' && *p_ <= '7'; ++k) v = v * 8 + (*p_++ - '0');
    } else if (e == 'x') {
      const uint8_t* s = p_;
      while (kChars.digit[*p_] < 16) ++p_;
      uint64_t x = 0;
      if (!Digits(s, p_, 16, x) || x > 255) Fail(token, "bad escape in " + Text(token, p_));
      v = static_cast<uint32_t>(x);
    } else if (e != 0 && simple != nullptr && (simple - kSimple) % 2 == 0) {
      v = static_cast<uint8_t>(simple[1]);
    } else {
      Fail(token, "bad escape in " + Text(token, p_ + (*p_ == '\'')));
    }
  } else {
    if (*p_ == '\'') Fail(token, "empty character constant");
    v = next();
  }
  if (*p_ != '\'') {
    while (p_ < end_ && *p_ != '\'' && *p_ != '\n') ++p_;
    Fail(token, "character constant " + Text(token, p_ + (*p_ == '\'')) + " holds more than one byte");
  }
  ++p_;
  return v;
}

}  // namespace terevox::decoding
