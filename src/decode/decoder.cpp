// The decoder itself: the statement loop of an assembler listing, line by
// line, and its values; a listing found to be C goes to the C reader.
#include "decode/decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "decode/fast_path.h"

namespace terevox::decoding {

// The rest of the message for a listing of compiled sprites.
constexpr const char* kCodeNotData = " is x86 code: the listing holds the routines of --sprite-code, not data";

DecodeResult Decoder::Run() {
  try {
    // The constructor leaves the buffer empty, so the byte order mark can be looked for only after
    // a first read.
    Refill();
    if (at_start_ && end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) {  // a UTF-8 byte order mark
      p_ += 3;
      // Columns count from behind the mark: the byte at offset 3 is column 1.
      line_base_ = 3;
    }
    if (c_array_ != 0) {
      // CArrayValues takes the type by reference; the copy keeps its argument steady even if
      // c_type_ changes during the call.
      const std::string type = c_type_;
      CArrayValues(c_array_, type, "", false, 0);
    } else if (c_list_ != 0) {
      CListFrom(c_list_, static_cast<ListAt>(c_list_at_));
    }
    for (;;) {
      Ensure();
      if (AtEnd()) break;
      // Crossing over is final: CDeclarations takes the rest of the input and the loop ends.
      if (candidates_ == kC) {
        CDeclarations();
        break;
      }
      Line();
    }
    // Inside the try, because a failed last write throws Stop as well.
    Flush();
  } catch (const Suspend&) {
    // A piece that stops inside an array has still produced bytes to write. The inner try is
    // needed because the Stop handler below does not cover exceptions thrown from this one.
    try {
      Flush();
    } catch (const Stop&) {
    }
  } catch (const Stop&) {
  }
  result_.syntaxes = candidates_;
  return result_;
}

// Takes an offset rather than a pointer, so a fault can name a place the buffer has since moved
// away from. Columns start at 1: offset 25 in a line that begins at 20 is column 6.
void Decoder::FailAtOffset(uint64_t offset, uint64_t line, uint64_t line_base, std::string message) {
  result_.fault = true;
  result_.line = line;
  result_.column = offset - line_base + 1;
  result_.message = std::move(message);
  throw Stop{};
}

void Decoder::Fail(const uint8_t* at, std::string message) {
  FailAtOffset(Offset(at), line_, line_base_, std::move(message));
}

void Decoder::Flush() {
  if (used_ == 0) return;
  const size_t n = used_;
  // Cleared before the write, so bytes that fail to go out are not offered again; they are added
  // to result_.bytes only after success.
  used_ = 0;
  if (!output_.Write(reinterpret_cast<const char*>(out_.get()), n)) {
    // If errno was left at 0, EIO stands in, so that a failed write never carries the code for
    // success.
    result_.file = {FileFailure::kWriteOutput, errno != 0 ? errno : EIO};
    throw Stop{};
  }
  result_.bytes += n;
}

// Fills what room the buffer has and flushes between rounds. With an empty buffer, 100000 zeros go
// as 65536, a flush, then 34464 that stay buffered.
void Decoder::PutZeros(uint64_t count) {
  while (count > 0) {
    if (used_ == kOutSize) Flush();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kOutSize - used_));
    std::memset(out_.get() + used_, 0, n);
    used_ += n;
    count -= n;
  }
}

void Decoder::Line() {
  // A line that begins as the one before ("   DB ") goes straight to its
  // values: most lines of a listing do. Not where a ':' follows: that is a
  // label named like the directive, as the statement reads it.
  bool first = true;
  // The size test is strict so that the byte behind the remembered start can be read too; if that
  // byte continues the word, as in "DBX" after "DB", it is another word and goes the long way.
  if (same_start_size_ > 0 && static_cast<size_t>(end_ - p_) > same_start_size_ &&
      std::memcmp(p_, same_start_, same_start_size_) == 0 && !IsIdent(p_[same_start_size_]) &&
      !LabelFollows(p_ + same_start_size_)) {
    p_ += same_start_size_;
    // Narrow is not repeated: Statement applied this directive's syntaxes before remembering the
    // start, and Narrow only takes candidates away. The name is taken from same_start_, which a
    // refill does not move.
    Values(*same_directive_, {reinterpret_cast<const char*>(same_start_) + same_word_, same_start_size_ - same_word_});
    first = false;
  }
  // Each round takes one element: a label, a data statement or a comment. So "foo: DB 1 ; x" takes
  // several rounds, and `first` is true only in the opening one.
  for (;; first = false) {
    // A C declaration proved the listing C: the rest of its line is read as
    // C, as it is where a piece begins within it.
    if (candidates_ == kC) return;
    SkipSpaces();
    const uint8_t c = *p_;
    // Tested after the read, which is harmless because a zero stands at end_. The position
    // decides, not the zero, since a listing may itself hold a zero byte.
    if (AtEnd()) return;
    if (c == '\n') {
      NewLine();
      return;
    }
    if (c == ';') {
      const uint8_t* at = p_;
      Narrow(kAll & ~(kGas | kC), p_, p_ + 1);
      SemicolonComment();
      if ((candidates_ & kNasm) && EndsInBackslash(false)) ContinuedSemicolonComment(at);
    } else if (c == '#') {
      Narrow(kGas | kC, p_, p_ + 1);  // a gas comment, or a C preprocessor line
      HashLine();
    } else if (c == '/' && p_[1] == '*') {
      Narrow(kGas | kC, p_, p_ + 2);
      SkipBlockComment();
    } else if (c == '/' && p_[1] == '/') {
      Narrow(kC, p_, p_ + 2);
      SkipToLineEnd();
      SkipContinuedLines(true);
    } else if (c == '%' && IsIdentStart(p_[1])) {
      // NASM's preprocessor: %define, %macro, %include ...
      const uint8_t* s = p_++;
      Word();
      Fail(s, Quoted(s, p_) + " is not data");
    } else if (IsIdentStart(c)) {
      Statement(first);
    } else if (RawLabelLine() || RawMapSizeLine()) {
    } else if ((candidates_ & kC) && (IsDigit(c) || c == '-' || c == '\'')) {
      // The value is not consumed: for "0x12, 0x34" p_ stays at the first "0", and Run passes it
      // to CDeclarations.
      Narrow(kC, p_, p_ + 1);  // values without a declaration: a C list to #include
      return;
    } else {
      Fail(p_, Unexpected(c));
    }
  }
}

// With nasm as the sole candidate the next line is skipped. With others left, a blank next line
// reads the same both ways and is let through; any other would give different data, so the user
// must choose.
void Decoder::ContinuedSemicolonComment(const uint8_t* at) {
  if (candidates_ == kNasm) {
    SkipContinuedLines(false);
  } else if (!NextLineBlank()) {
    FailAtOffset(Offset(at), line_, line_base_,
                 "a comment that ends in '\\' goes on in the next line in nasm, but not in " +
                     SyntaxList(candidates_ & ~kNasm) + ": give --syntax");
  }
}

bool Decoder::WindowLine(const uint8_t*& begin, const uint8_t*& line_end) const {
  // The line's start has already left the buffer, so the line cannot be looked at whole.
  if (line_base_ < base_) return false;
  begin = buf_.get() + (line_base_ - base_);
  const size_t ahead = static_cast<size_t>(end_ - begin);
  // The search stops at the window even if more is buffered; otherwise the answer would vary with
  // how much was read.
  const void* nl = std::memchr(begin, '\n', std::min(ahead, kWindow));
  if (nl != nullptr) {
    line_end = static_cast<const uint8_t*>(nl);
    return true;
  }
  line_end = end_;
  return eof_ && ahead <= kWindow;
}

// Reads the line backwards from its end, since the name in front may hold anything: in "a-b LABEL
// BYTE" it finds BYTE, the blanks, then LABEL. On failure p_ and the candidates are untouched, so
// other readings can follow.
bool Decoder::RawLabelLine() {
  const uint8_t *begin = nullptr, *line_end = nullptr;
  if (!(candidates_ & kMasmLike) || !WindowLine(begin, line_end)) return false;
  const uint8_t* e = line_end;
  while (e > begin && IsSpace(e[-1])) --e;
  const uint8_t* t = e;
  while (t > begin && IsIdent(t[-1])) --t;
  if (!IsLabelType({reinterpret_cast<const char*>(t), static_cast<size_t>(e - t)})) return false;
  const uint8_t* k = t;
  while (k > begin && IsSpace(k[-1])) --k;
  if (k == t || k - begin < 5 || !WordIs({reinterpret_cast<const char*>(k - 5), 5}, "label")) return false;
  // LABEL must be a word of its own: "MYLABEL BYTE" does not count.
  if (k - 5 > begin && !IsSpace(k[-6])) return false;
  Narrow(kMasmLike, k - 5, k);
  // Stops at the line feed, which Line then counts.
  p_ = line_end;
  return true;
}

// Works backwards like RawLabelLine: digits, blanks, EQU, a blank, and what remains in front is
// the name. The line is accepted without writing any bytes.
bool Decoder::RawMapSizeLine() {
  const uint8_t *begin = nullptr, *line_end = nullptr;
  if (!(candidates_ & kMasmLike) || !WindowLine(begin, line_end)) return false;
  const uint8_t* e = line_end;
  while (e > begin && IsSpace(e[-1])) --e;
  const uint8_t* digits = e;
  while (digits > begin && IsDigit(digits[-1])) --digits;
  const uint8_t* k = digits;
  while (k > begin && IsSpace(k[-1])) --k;
  if (digits == e || k == digits || k - begin < 4 || !WordIs({reinterpret_cast<const char*>(k - 3), 3}, "equ") ||
      !IsSpace(k[-4]))
    return false;
  const uint8_t* name_end = k - 4;
  while (name_end > begin && IsSpace(name_end[-1])) --name_end;
  if (!IsMapSizeName({reinterpret_cast<const char*>(begin), static_cast<size_t>(name_end - begin)})) return false;
  Narrow(kMasmLike, k - 3, k);
  p_ = line_end;
  return true;
}

// The order of the tests decides what a word means: map constant, directive, C type, label, then a
// name followed by a directive. Only when all of these fail is the word refused, with the most
// specific message that fits.
void Decoder::Statement(bool first) {
  const std::string_view w = Word();
  if (MapSizeLine(w)) return;
  // NASM, GNU as and ca65 take a directive's or a C type's name as a label
  // ("dw:", "int:"); no value or C name begins with ':'.
  const DataDirective* d = FindDirective(w);
  if (d != nullptr && first && NextIsColon()) d = nullptr;
  if (d != nullptr) {
    Narrow(d->syntaxes, Begin(w), End(w));
    RememberStart(w, d);
    Values(*d, w);
    return;
  }
  if ((candidates_ & kC) && IsCTypeWord(w) && !NextIsColon()) {
    Narrow(kC, Begin(w), End(w));
    CDeclaration(w);
    return;
  }
  // NASM also takes '#' and '~' inside a name ("a#b:"), which no other
  // syntax's names hold.
  if ((candidates_ & kNasm) && (*p_ == '#' || *p_ == '~')) {
    NasmLabel(Begin(w));
    return;
  }
  // Kept so that a failed look at a second word can be undone before the remaining tests.
  const uint8_t* after_word = p_;
  if (WordIs(w, "label") && LabelType(Begin(w))) return;
  SkipSpaces();
  if (*p_ == ':') {
    Narrow(kAsm, Begin(w), p_ + 1);
    // The rest of the line is left to Line, so "foo: DB 1" reads its data in the next round.
    ++p_;
    return;
  }
  if (IsIdentStart(*p_)) {
    const std::string_view w2 = Word();
    if (const DataDirective* d = FindDirective(w2)) {
      // A named data line ("logo DB 1,2"), as MASM and NASM take it.
      if ((d->syntaxes & (kMasmLike | kNasm)) == 0) Fail(Begin(w2), "expected ':' after the label");
      Narrow(d->syntaxes & (kMasmLike | kNasm), Begin(w2), End(w2));
      // It begins with its name: the lines after it begin as the data line
      // before it did no more, and never read on as its values.
      RememberStart(w2, d);
      Values(*d, w2);
      return;
    }
    if (WordIs(w2, "label") && LabelType(Begin(w2))) return;
    if (IsCode(w2)) Fail(Begin(w2), Quoted(Begin(w2), End(w2)) + kCodeNotData);
    if (IsNotData(w2)) Fail(Begin(w2), Quoted(Begin(w2), End(w2)) + " is not data");
  }
  // Back behind the first word, so that the "=" test sees what follows it. The raw readers start
  // from the line's beginning and do not depend on p_.
  p_ = after_word;
  if (RawLabelLine() || RawMapSizeLine()) return;
  SkipSpaces();
  if (*p_ == '=') Fail(p_, "'=' is not data");
  if (IsCode(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + kCodeNotData);
  if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data");
  Fail(Begin(w), "unknown directive " + Quoted(Begin(w), End(w)));
}

bool Decoder::MapSizeLine(std::string_view w) {
  uint8_t syntaxes = 0;
  const uint8_t* e = MapSizeConstant(w, end_, syntaxes);
  // The constant must fill its line. Reaching end_ counts only at the input's real end, as more of
  // the line could otherwise follow.
  if (e == nullptr || !(e < end_ ? *e == '\n' : eof_)) return false;
  Narrow(syntaxes, Begin(w), e);
  p_ = e;
  return true;
}

// Neither refills nor moves p_. A true answer merely sends the line to Statement, so a doubtful
// case costs time, not correctness.
bool Decoder::LabelFollows(const uint8_t* q) const {
  while (q < end_ && IsSpace(*q)) ++q;
  return q < end_ ? *q == ':' : !eof_;  // blanks up to the buffer's end: the statement decides
}

bool Decoder::NextIsColon() {
  const uint8_t* after_word = p_;
  SkipSpaces();
  const bool colon = *p_ == ':';
  p_ = after_word;
  return colon;
}

void Decoder::NasmLabel(const uint8_t* s) {
  while (IsIdent(*p_) || *p_ == '#' || *p_ == '~') ++p_;
  if (TooLong(s)) Fail(s, "word too long");
  const uint8_t* name_end = p_;
  SkipSpaces();
  if (*p_ != ':') Fail(s, "unknown directive " + Quoted(s, name_end));
  Narrow(kNasm, s, p_ + 1);
  ++p_;
}

void Decoder::RememberStart(std::string_view word, const DataDirective* d) {
  // Cleared first, so each early return below leaves the shortcut in Line switched off.
  same_start_size_ = 0;
  if (line_base_ < base_) return;
  const uint8_t* begin = buf_.get() + (line_base_ - base_);
  const size_t size = static_cast<size_t>(End(word) - begin);
  // Only blanks may precede the word, and the whole must fit same_start_. "   DB 1" is kept as "
  // DB", size 5, with same_word_ 3.
  if (size > sizeof same_start_ || !std::all_of(begin, Begin(word), IsSpace)) return;
  std::memcpy(same_start_, begin, size);
  same_start_size_ = size;
  same_word_ = static_cast<size_t>(Begin(word) - begin);
  same_directive_ = d;
}

bool Decoder::LabelType(const uint8_t* label) {
  const uint8_t* back = p_;
  SkipSpaces();
  if (IsIdentStart(*p_)) {
    const std::string_view type = Word();
    SkipSpaces();
    // Anything else after the type means this is no LABEL line, and p_ goes back for another
    // reading.
    if (IsLabelType(type) && (AtEnd() || *p_ == '\n' || *p_ == ';')) {
      Narrow(kMasmLike, label, label + 5);
      return true;
    }
  }
  p_ = back;
  return false;
}

void Decoder::ValueSpace() {
  for (;;) {
    SkipSpaces();
    if (*p_ != '/' || p_[1] != '*') return;
    Narrow(kGas | kC, p_, p_ + 2);
    SkipBlockComment();
  }
}

void Decoder::Values(const DataDirective& d, std::string_view directive) {
  SkipSpaces();
  if (ValuesEnd(*p_)) return;  // a line without values (a block row of width 0)
  for (;;) {
    Ensure();
    // The fast reader goes first; when it declines, Value reads a single value with full checks
    // and messages.
    if (!FastValues<true>(d.size)) Value(d.size, directive);
    ValueSpace();
    if (*p_ == ',') {
      // Saved as an offset because ValueSpace may refill. In "DB 1,2," the fault is put at the
      // last comma, not at the line's end.
      const uint64_t comma = Offset(p_++);
      ValueSpace();
      if (ValuesEnd(*p_)) FailAtOffset(comma, line_, line_base_, "expected a value after ','");
      continue;
    }
    if (ValuesEnd(*p_)) return;
    AfterValue();
  }
}

void Decoder::AfterValue() {
  const uint8_t c = *p_;
  if (IsIdentStart(c)) {
    const std::string_view w = Word();
    if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data: list every value");
    Fail(Begin(w), "expected ',' before " + Quoted(Begin(w), End(w)));
  }
  // Must come before strchr, which also finds the string's terminating zero and would call a zero
  // byte an expression.
  if (c < 32 || c >= 127) Fail(p_, Unexpected(c));
  if (std::strchr("+-*/%()<>&|^~!", c) != nullptr)
    Fail(p_, std::string("expressions are not data: '") + static_cast<char>(c) + "'");
  if (c == '}' || c == '{' || c == ']' || c == '[') Fail(p_, Unexpected(c));
  Fail(p_, "expected ',' between values");
}

void Decoder::Value(unsigned size, std::string_view directive) {
  // Starts at the sign, so that messages quote "-" together with the digits.
  const uint8_t* token = p_;
  bool negative = false;
  if (*p_ == '-') {
    negative = true;
    ++p_;
  }
  const uint8_t c = *p_;
  if (c == '\'' || c == '"') {
    if (negative) Fail(token, "expressions are not data: '-'");
    String(size, directive);
    return;
  }
  if (IsDigit(c)) {
    Number(token, size, directive, negative);
    return;
  }
  if (c == '$' || c == '%') {
    // $ff (ca65; NASM with a leading digit) and %1010 (ca65).
    const uint8_t* s = ++p_;
    while (IsIdent(*p_)) ++p_;
    uint64_t v = 0;
    if (!Digits(s, p_, c == '$' ? 16 : 2, v)) {
      if (c == '$' && p_ == s) Fail(token, "'$' is not data");
      Fail(token, Quoted(token, p_) + " is not a number");
    }
    // "%1010" and "$ff" leave ca65 alone; "$0ff" leaves nasm as well.
    Narrow(c == '%' ? kCa65 : IsDigit(*s) ? kCa65 | kNasm : kCa65, token, p_);
    Emit(v, negative, size, token, directive);
    return;
  }
  if (IsIdentStart(c)) {
    const std::string_view w = Word();
    if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data");
    Fail(token, Quoted(token, p_) + " is not a value: symbols and expressions are not data");
  }
  // A "-" here is a second one, as in "--5", since the first was taken above.
  if (c == '(' || c == '<' || c == '>' || c == '+' || c == '~' || c == '-')
    Fail(p_, std::string("expressions are not data: '") + static_cast<char>(c) + "'");
  if (AtEnd() || c == '\n' || c == ',') Fail(p_, "expected a value");
  Fail(p_, Unexpected(c));
}

void Decoder::String(unsigned size, std::string_view directive) {
  const uint8_t quote = *p_;
  const uint8_t* token = p_;
  const uint64_t offset = Offset(p_);
  ++p_;
  uint64_t count = 0;
  uint8_t first = 0;
  bool doubled = false;
  for (;;) {
    // Two bytes are needed: the character, and the one after it that tells a closing quote from a
    // doubled one.
    if (p_ + 1 >= end_ && !eof_) {
      token = nullptr;  // moved by the refill; the offset stays
      Refill();
    }
    if (AtEnd() || *p_ == '\n') FailAtOffset(offset, line_, line_base_, "unterminated string");
    const uint8_t c = *p_++;
    if (c == quote) {
      if (*p_ != quote || p_ == end_) break;
      ++p_;  // a doubled quote stands for itself (MASM)
      doubled = true;
    }
    if (count == 0) first = c;
    ++count;
    // Byte items are written as they are read, so a string may be longer than the window.
    if (size == 1) PutItem(c, 1);
  }
  const uint8_t* at = token != nullptr ? token : p_;
  if (doubled) Narrow(kMasmLike, at, p_);
  // Length and quote both tell syntaxes apart: two or more characters in single quotes rule out
  // ca65, in double quotes they do not.
  if (count >= 2) Narrow(quote == '\'' ? kMasmLike | kNasm : kMasmLike | kNasm | kCa65, at, p_);
  else if (quote == '"') Narrow(kMasmLike | kNasm | kCa65, at, p_);
  else Narrow(kAsm, at, p_);
  if (size == 1) return;
  // Wider items take exactly one character, zero-extended: 'A' in a word line becomes the bytes 41
  // 00. In a byte line an empty string simply adds nothing.
  if (count != 1)
    FailAtOffset(offset, line_, line_base_,
                 (count == 0 ? "empty string in " : "string in ") + std::string(directive) +
                     " (only byte lines take strings)");
  PutItem(first, size);
}

}  // namespace terevox::decoding
