#include "engine/decode.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <optional>
#include <thread>
#include <vector>
#include <unistd.h>

#include "engine/mapped_window.h"
#include "engine/workers.h"

namespace terevox {

namespace {

// Syntax bits: the syntaxes in which what was read so far is valid.
constexpr uint8_t kClassic = SyntaxBit(Syntax::kClassic);
constexpr uint8_t kMasm = SyntaxBit(Syntax::kMasm);
constexpr uint8_t kNasm = SyntaxBit(Syntax::kNasm);
constexpr uint8_t kGas = SyntaxBit(Syntax::kGas);
constexpr uint8_t kCa65 = SyntaxBit(Syntax::kCa65);
constexpr uint8_t kC = SyntaxBit(Syntax::kC);
constexpr uint8_t kMasmLike = kClassic | kMasm;
constexpr uint8_t kAsm = kMasmLike | kNasm | kGas | kCa65;
constexpr uint8_t kAll = kAsm | kC;

// Character classes.
constexpr uint8_t kSpace = 1;       // blank, tab, CR, form feed, Ctrl+Z
constexpr uint8_t kIdentStart = 2;  // may begin a word
constexpr uint8_t kIdent = 4;       // may continue a word or a number
constexpr uint8_t kNotDigit = 99;   // digit value of a byte that is no digit

struct CharTables {
  uint8_t cls[256] = {};
  uint8_t digit[256] = {};  // 0-15, or kNotDigit
  uint8_t lower[256] = {};
  constexpr CharTables() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool word = letter || c == '_' || c == '.' || c == '?' || c == '@' || c >= 0x80;
      cls[c] = static_cast<uint8_t>((word ? kIdentStart | kIdent : 0) | ((c >= '0' && c <= '9') || c == '$' ? kIdent : 0));
      digit[c] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                        : kNotDigit;
      lower[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    for (int c : {32, 9, 13, 12, 11, 0x1A}) cls[c] = kSpace;
  }
};
constexpr CharTables kChars;

inline bool IsSpace(uint8_t c) { return kChars.cls[c] & kSpace; }
inline bool IsIdent(uint8_t c) { return kChars.cls[c] & kIdent; }
inline bool IsIdentStart(uint8_t c) { return kChars.cls[c] & kIdentStart; }
inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The value of two hexadecimal digits from their two bytes (the first in
// the low byte of the index), or 256 and more when either is no such digit.
struct PairTable {
  std::unique_ptr<uint16_t[]> value{new uint16_t[65536]};
  PairTable() {
    for (unsigned i = 0; i < 65536; ++i) {
      const unsigned hi = kChars.digit[i & 255], lo = kChars.digit[i >> 8];
      value[i] = static_cast<uint16_t>(hi < 16 && lo < 16 ? hi * 16 + lo : 0x100);
    }
  }
};
const uint16_t* Pairs() {
  static const PairTable table;
  return table.value.get();
}

// Words compare without regard to case: assemblers read "DB", "db" and "Db" alike.
bool WordIs(std::string_view word, std::string_view lower_name) {
  if (word.size() != lower_name.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (kChars.lower[static_cast<uint8_t>(word[k])] != static_cast<uint8_t>(lower_name[k])) return false;
  return true;
}

struct DataDirective {
  const char* name;
  uint8_t size;
  uint8_t syntaxes;
};
constexpr DataDirective kDataDirectives[] = {
    {"db", 1, kMasmLike | kNasm},  {"dw", 2, kMasmLike | kNasm}, {"dd", 4, kMasmLike | kNasm},
    {".byte", 1, kGas | kCa65},    {".2byte", 2, kGas},          {".4byte", 4, kGas},
    {".word", 2, kGas | kCa65},    {".short", 2, kGas},          {".long", 4, kGas},
    {".dword", 4, kCa65},
};

const DataDirective* FindDirective(std::string_view word) {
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

// Directives that assemble to something other than listed data, or that
// change how the rest is read: named as such rather than as unknown.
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

// The words of a C declaration before its name.
enum class CWord : uint8_t { kQualifier, kSign, kChar, kShort, kInt, kLong, kFixed };
struct CTypeWord {
  const char* name;
  CWord kind;
  uint8_t size;  // kFixed only
};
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

constexpr const char* kLabelTypes[] = {"byte", "word", "dword", "qword", "fword", "tbyte", "near", "far"};

bool IsLabelType(std::string_view word) {
  for (const char* t : kLabelTypes)
    if (WordIs(word, t)) return true;
  return false;
}

// The syntaxes of a bit set, for messages: "classic, masm or nasm".
std::string SyntaxList(uint8_t bits) {
  std::string names;
  int left = __builtin_popcount(bits);
  for (int k = 0; k < kSyntaxCount; ++k) {
    if (!(bits & (1 << k))) continue;
    names += SyntaxOf(static_cast<Syntax>(k)).name;
    --left;
    names += left > 1 ? ", " : left == 1 ? " or " : "";
  }
  return names;
}

// A piece of the listing for a message: at most 40 bytes.
std::string Text(const uint8_t* begin, const uint8_t* end) {
  const size_t n = std::min<size_t>(static_cast<size_t>(end - begin), 40);
  return std::string(reinterpret_cast<const char*>(begin), n) + (n < static_cast<size_t>(end - begin) ? "..." : "");
}
std::string Quoted(const uint8_t* begin, const uint8_t* end) { return "'" + Text(begin, end) + "'"; }

std::string Unexpected(uint8_t c) {
  if (c >= 33 && c < 127) return std::string("unexpected character '") + static_cast<char>(c) + "'";
  char text[40];
  std::snprintf(text, sizeof text, "unexpected byte 0x%02x", c);
  return text;
}

// What a number token means. Most forms mean one value in every syntax that
// takes them; digits with a leading zero are octal in gas and C and decimal
// elsewhere, so they carry a second reading.
struct NumberReading {
  uint64_t value = 0;
  uint8_t syntaxes = 0;
  uint64_t octal = 0;
  uint8_t octal_syntaxes = 0;
};

// Values above this are out of every item's range; saturating keeps the
// arithmetic in range for any number of digits.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

bool Digits(const uint8_t* a, const uint8_t* b, unsigned base, uint64_t& value) {
  if (a >= b) return false;
  uint64_t v = 0;
  for (; a < b; ++a) {
    const unsigned d = kChars.digit[*a];
    if (d >= base) return false;
    v = std::min(v * base + d, kSaturated);
  }
  value = v;
  return true;
}

// Reads the token [s, e), which starts with a digit.
NumberReading ReadNumber(const uint8_t* s, const uint8_t* e, bool radix16) {
  NumberReading r;
  const size_t n = static_cast<size_t>(e - s);
  const uint8_t last = kChars.lower[e[-1]];
  const bool prefixed = n >= 3 && s[0] == '0';
  const uint8_t second = n >= 2 ? kChars.lower[s[1]] : 0;
  uint64_t v = 0;
  if (prefixed && second == 'x' && Digits(s + 2, e, 16, v)) return {v, static_cast<uint8_t>(radix16 ? kAll : kNasm | kGas | kC)};
  if (n >= 2 && last == 'h' && Digits(s, e - 1, 16, v)) return {v, kMasmLike | kNasm};
  if (radix16) {
    // A hexadecimal default radix: "b" and "d" are digits, binary takes "y"
    // and decimal "t".
    if (n >= 2 && last == 'y' && Digits(s, e - 1, 2, v)) return {v, kMasmLike | kNasm};
    if (n >= 2 && last == 't' && Digits(s, e - 1, 10, v)) return {v, kMasmLike};
    if (n >= 2 && (last == 'o' || last == 'q') && Digits(s, e - 1, 8, v)) return {v, kMasmLike | kNasm};
    if (Digits(s, e, 16, v)) return {v, kAll};
    return r;
  }
  if (prefixed && second == 'b' && Digits(s + 2, e, 2, v)) return {v, kNasm | kGas | kC};
  if (n >= 2 && last == 'b' && Digits(s, e - 1, 2, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && (last == 'o' || last == 'q') && Digits(s, e - 1, 8, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && last == 'd' && Digits(s, e - 1, 10, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && last == 't' && Digits(s, e - 1, 10, v)) return {v, kMasmLike};
  if (Digits(s, e, 10, v)) {
    if (n == 1 || s[0] != '0') return {v, kAll};
    r.value = v;
    r.syntaxes = kMasmLike | kNasm | kCa65;
    if (Digits(s + 1, e, 8, r.octal)) r.octal_syntaxes = kGas | kC;
    return r;
  }
  return r;
}

// Stops the decoder at the first fault; the result says why.
struct Stop {};

// What one line of a listing passes on to the next: everything a decoder
// that starts at a line needs besides its line number.
struct DecoderState {
  uint8_t candidates = kAll;
  uint64_t narrowed_line = 1;
  bool marker_seen = false;
  bool block_remark = false;
  // Between the values of a C array (after its "{" or a ","): their size
  // and type, else 0.
  uint8_t c_array = 0;
  std::string c_type;
  // Within a C list of values without a declaration: their size (else 0),
  // and whether after a value (1) or after a "," (2).
  uint8_t c_list = 0;
  uint8_t c_list_at = 0;
  bool SameAs(const DecoderState& o) const {
    return candidates == o.candidates && marker_seen == o.marker_seen && block_remark == o.block_remark &&
           c_array == o.c_array && c_type == o.c_type && c_list == o.c_list && c_list_at == o.c_list_at;
  }
};

// A piece that ends between the values of a C array stops there.
struct Suspend {};

class Decoder {
 public:
  // Decodes from a line start, numbered `line`, in `state`: at the
  // listing's start (`at_start`) a byte order mark may stand.
  Decoder(DecodeInput& input, ListingOutput& output, const DecodeOptions& options, const DecoderState& state,
          uint64_t line, bool at_start)
      : input_(input), output_(output), options_(options), buf_(new uint8_t[kCapacity + 1]),
        out_(new uint8_t[kOutSize]), at_start_(at_start) {
    line_ = line;
    candidates_ = state.candidates;
    narrowed_line_ = state.narrowed_line;
    marker_seen_ = state.marker_seen;
    block_remark_ = state.block_remark;
    c_array_ = state.c_array;
    c_type_ = state.c_type;
    c_list_ = state.c_list;
    c_list_at_ = state.c_list_at;
    p_ = end_ = buf_.get();
    *end_ = 0;
  }

  DecoderState State() const {
    return {candidates_, narrowed_line_, marker_seen_, block_remark_, c_array_, c_type_, c_list_, c_list_at_};
  }
  // The input ends with a line, not with the listing: it may end between
  // the values of a C array.
  void MayStopInArray() { may_suspend_ = true; }
  uint64_t line() const { return line_; }

  DecodeResult Run() {
    try {
      Refill();
      if (at_start_ && end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) {  // a UTF-8 byte order mark
        p_ += 3;
        line_base_ = 3;
      }
      if (c_array_ != 0) {
        const std::string type = c_type_;
        CArrayValues(c_array_, type, "", false, 0);
      } else if (c_list_ != 0) {
        CListFrom(c_list_, static_cast<ListAt>(c_list_at_));
      }
      for (;;) {
        Ensure();
        if (AtEnd()) break;
        if (candidates_ == kC) {
          CDeclarations();
          break;
        }
        Line();
      }
      Flush();
    } catch (const Suspend&) {
      try {
        Flush();
      } catch (const Stop&) {
      }
    } catch (const Stop&) {
    }
    result_.syntaxes = candidates_;
    return result_;
  }

 private:
  static constexpr size_t kWindow = 4096;  // longest token; lookahead kept at every token
  static constexpr size_t kCapacity = (size_t{128} << 10) + kWindow;
  static constexpr size_t kOutSize = size_t{64} << 10;

  // ---- input ----------------------------------------------------------

  uint64_t Offset(const uint8_t* at) const { return base_ + static_cast<uint64_t>(at - buf_.get()); }
  bool AtEnd() const { return p_ >= end_; }

  // Keeps the unread rest and reads more behind it, until a whole window
  // lies ahead or the input has ended. A zero byte stands after the end.
  void Refill() {
    const size_t keep = static_cast<size_t>(end_ - p_);
    base_ += static_cast<uint64_t>(p_ - buf_.get());
    std::memmove(buf_.get(), p_, keep);
    p_ = buf_.get();
    end_ = buf_.get() + keep;
    while (!eof_ && static_cast<size_t>(end_ - p_) < kWindow * 2) {
      const ssize_t got = input_.Read(end_, static_cast<size_t>(buf_.get() + kCapacity - end_));
      if (got < 0) {
        result_.file = {FileFailure::kReadInput, errno != 0 ? errno : EIO};
        throw Stop{};
      }
      if (got == 0) eof_ = true;
      end_ += got;
    }
    *end_ = 0;
  }
  void Ensure() {
    if (static_cast<size_t>(end_ - p_) < kWindow && !eof_) Refill();
  }
  // Past a line feed at p_.
  void NewLine() {
    ++p_;
    ++line_;
    line_base_ = Offset(p_);
  }

  // ---- faults ---------------------------------------------------------

  [[noreturn]] void FailAtOffset(uint64_t offset, uint64_t line, uint64_t line_base, std::string message) {
    result_.fault = true;
    result_.line = line;
    result_.column = offset - line_base + 1;
    result_.message = std::move(message);
    throw Stop{};
  }
  [[noreturn]] void Fail(const uint8_t* at, std::string message) {
    FailAtOffset(Offset(at), line_, line_base_, std::move(message));
  }

  // The token [at, at+len) is valid only in the syntaxes `bits`.
  void Narrow(uint8_t bits, const uint8_t* at, const uint8_t* token_end) {
    const uint8_t left = candidates_ & bits;
    if (left == candidates_) return;
    if (left == 0) {
      if (options_.syntax_given)
        Fail(at, Quoted(at, token_end) + " is not " + SyntaxOf(options_.syntax).name + " syntax");
      Fail(at, "mixed syntaxes: " + Quoted(at, token_end) + " is " + SyntaxList(bits) + ", but line " +
                   std::to_string(narrowed_line_) + " is " + SyntaxList(candidates_));
    }
    candidates_ = left;
    narrowed_line_ = line_;
  }

  // ---- output ---------------------------------------------------------

  void Flush() {
    if (used_ == 0) return;
    const size_t n = used_;
    used_ = 0;
    if (!output_.Write(reinterpret_cast<const char*>(out_.get()), n)) {
      result_.file = {FileFailure::kWriteOutput, errno != 0 ? errno : EIO};
      throw Stop{};
    }
    result_.bytes += n;
  }
  uint64_t Emitted() const { return result_.bytes + used_; }
  // Words and double words little-endian, whatever the host.
  void PutItem(uint32_t v, unsigned size) {
    if (used_ + 4 > kOutSize) Flush();
    StoreLittle(out_.get() + used_, v);
    used_ += size;
  }
  // All four bytes in one store (the bytes past the item are overwritten by
  // the next one): byte by byte, the compiler stores them one at a time.
  static void StoreLittle(uint8_t* o, uint32_t v) {
    if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(o, &v, 4);
  }
  void PutZeros(uint64_t count) {
    while (count > 0) {
      if (used_ == kOutSize) Flush();
      const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kOutSize - used_));
      std::memset(out_.get() + used_, 0, n);
      used_ += n;
      count -= n;
    }
  }

  // ---- the parts of a line ----------------------------------------------

  void SkipSpaces() {
    for (;;) {
      while (IsSpace(*p_)) ++p_;
      if (p_ < end_ || eof_) return;
      Refill();
    }
  }
  // To the line feed that ends the line (left for the caller) or the end.
  void SkipToLineEnd() {
    for (;;) {
      const void* nl = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
      if (nl != nullptr) {
        p_ = static_cast<const uint8_t*>(nl);
        return;
      }
      p_ = end_;
      if (eof_) return;
      Refill();
    }
  }
  // p_ at "/*": past the "*/", counting the lines inside.
  void SkipBlockComment() {
    const uint8_t* start = p_;
    const uint64_t line = line_, line_base = line_base_, offset = Offset(start);
    p_ += 2;
    for (;;) {
      while (p_ + 1 < end_ && !(p_[0] == '*' && p_[1] == '/')) {
        if (*p_ == '\n') {
          NewLine();
        } else {
          ++p_;
        }
      }
      if (p_ + 1 < end_) {
        p_ += 2;
        return;
      }
      if (eof_) FailAtOffset(offset, line, line_base, "unterminated comment");
      Refill();
    }
  }

  // The word at p_ (which starts one).
  std::string_view Word() {
    const uint8_t* s = p_;
    while (IsIdent(*p_)) ++p_;
    if (p_ == end_ && !eof_) Fail(s, "word too long");
    return {reinterpret_cast<const char*>(s), static_cast<size_t>(p_ - s)};
  }
  static const uint8_t* Begin(std::string_view w) { return reinterpret_cast<const uint8_t*>(w.data()); }
  static const uint8_t* End(std::string_view w) { return Begin(w) + w.size(); }

  // A ";" comment: the classic block marker (";" and six "═", in code page
  // 437 or UTF-8) says that its values are hexadecimal; so do the classic
  // block-geometry remark lines.
  void SemicolonComment() {
    const uint8_t* c = p_ + 1;
    const size_t room = static_cast<size_t>(end_ - c);
    const bool marker = (room >= 6 && std::memcmp(c, "\xCD\xCD\xCD\xCD\xCD\xCD", 6) == 0) ||
                        (room >= 18 && std::memcmp(c, "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
                                                      "\xE2\x95\x90", 18) == 0);
    if (marker && (candidates_ & kMasmLike)) {
      Narrow(kMasmLike, p_, c + 6);
      marker_seen_ = true;
    }
    static constexpr std::string_view kRemark = " blocksize[x/y]";
    for (size_t mark : {size_t{1}, size_t{3}}) {
      if (room >= 1 + mark + kRemark.size() && c[0] == ' ' &&
          std::memcmp(c + 1 + mark, kRemark.data(), kRemark.size()) == 0)
        block_remark_ = true;
    }
    SkipToLineEnd();
  }

  bool Radix16() const {
    return options_.radix16 || marker_seen_ || (block_remark_ && (candidates_ & ~kMasmLike) == 0);
  }

  // One line of an assembler listing, up to (not past) its line feed.
  void Line() {
    // A line that begins as the one before ("   DB ") goes straight to its
    // values: most lines of a listing do.
    if (same_start_size_ > 0 && static_cast<size_t>(end_ - p_) > same_start_size_ &&
        std::memcmp(p_, same_start_, same_start_size_) == 0 && !IsIdent(p_[same_start_size_])) {
      p_ += same_start_size_;
      Values(*same_directive_, {reinterpret_cast<const char*>(same_start_) + same_word_, same_start_size_ - same_word_});
    }
    for (;;) {
      SkipSpaces();
      const uint8_t c = *p_;
      if (AtEnd()) return;
      if (c == '\n') {
        NewLine();
        return;
      }
      if (c == ';') {
        Narrow(kAll & ~(kGas | kC), p_, p_ + 1);
        SemicolonComment();
      } else if (c == '#') {
        Narrow(kGas | kC, p_, p_ + 1);  // a gas comment, or a C preprocessor line
        SkipToLineEnd();
      } else if (c == '/' && p_[1] == '*') {
        Narrow(kGas | kC, p_, p_ + 2);
        SkipBlockComment();
      } else if (c == '/' && p_[1] == '/') {
        Narrow(kC, p_, p_ + 2);
        SkipToLineEnd();
      } else if (c == '%' && IsIdentStart(p_[1])) {
        // NASM's preprocessor: %define, %macro, %include ...
        const uint8_t* s = p_++;
        Word();
        Fail(s, Quoted(s, p_) + " is not data");
      } else if (IsIdentStart(c)) {
        Statement();
      } else if (RawLabelLine()) {
      } else if ((candidates_ & kC) && (IsDigit(c) || c == '-' || c == '\'')) {
        Narrow(kC, p_, p_ + 1);  // values without a declaration: a C list to #include
        return;
      } else {
        Fail(p_, Unexpected(c));
      }
    }
  }

  // A line whose end is "LABEL BYTE" (WORD, DWORD) is a classic LABEL line,
  // whatever the name before it holds: the name field takes any character.
  bool RawLabelLine() {
    if (!(candidates_ & kMasmLike) || line_base_ < base_) return false;
    const uint8_t* begin = buf_.get() + (line_base_ - base_);
    const void* nl = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    if (nl == nullptr && !eof_) return false;
    const uint8_t* line_end = nl != nullptr ? static_cast<const uint8_t*>(nl) : end_;
    const uint8_t* e = line_end;
    while (e > begin && IsSpace(e[-1])) --e;
    const uint8_t* t = e;
    while (t > begin && IsIdent(t[-1])) --t;
    if (!IsLabelType({reinterpret_cast<const char*>(t), static_cast<size_t>(e - t)})) return false;
    const uint8_t* k = t;
    while (k > begin && IsSpace(k[-1])) --k;
    if (k == t || k - begin < 5 || !WordIs({reinterpret_cast<const char*>(k - 5), 5}, "label")) return false;
    if (k - 5 > begin && !IsSpace(k[-6])) return false;
    Narrow(kMasmLike, k - 5, k);
    p_ = line_end;
    return true;
  }

  // A statement that begins with a word: data, a label, a LABEL line, or C.
  void Statement() {
    const std::string_view w = Word();
    // NASM, GNU as and ca65 take a directive's or a C type's name as a label
    // ("dw:", "int:"); no value or C name begins with ':'.
    const DataDirective* d = FindDirective(w);
    if (d != nullptr && NextIsColon()) d = nullptr;
    if (d != nullptr) {
      Narrow(d->syntaxes, Begin(w), End(w));
      RememberStart(w, d);
      Values(*d, w);
      return;
    }
    if ((candidates_ & kC) && FindCTypeWord(w) != nullptr && !NextIsColon()) {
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
    const uint8_t* after_word = p_;
    if (WordIs(w, "label") && LabelType(Begin(w))) return;
    SkipSpaces();
    if (*p_ == ':') {
      Narrow(kAsm, Begin(w), p_ + 1);
      ++p_;
      return;
    }
    if (IsIdentStart(*p_)) {
      const std::string_view w2 = Word();
      if (const DataDirective* d = FindDirective(w2)) {
        // A named data line ("logo DB 1,2"), as MASM and NASM take it.
        if ((d->syntaxes & (kMasmLike | kNasm)) == 0) Fail(Begin(w2), "expected ':' after the label");
        Narrow(d->syntaxes & (kMasmLike | kNasm), Begin(w2), End(w2));
        Values(*d, w2);
        return;
      }
      if (WordIs(w2, "label") && LabelType(Begin(w2))) return;
      if (IsNotData(w2)) Fail(Begin(w2), Quoted(Begin(w2), End(w2)) + " is not data");
    }
    p_ = after_word;
    if (RawLabelLine()) return;
    SkipSpaces();
    if (*p_ == '=') Fail(p_, "'=' is not data");
    if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data");
    Fail(Begin(w), "unknown directive " + Quoted(Begin(w), End(w)));
  }

  bool NextIsColon() {
    const uint8_t* after_word = p_;
    SkipSpaces();
    const bool colon = *p_ == ':';
    p_ = after_word;
    return colon;
  }

  // The rest of a NASM name begun at `s`, and its ':'.
  void NasmLabel(const uint8_t* s) {
    while (IsIdent(*p_) || *p_ == '#' || *p_ == '~') ++p_;
    if (p_ == end_ && !eof_) Fail(s, "word too long");
    const uint8_t* name_end = p_;
    SkipSpaces();
    if (*p_ != ':') Fail(s, "unknown directive " + Quoted(s, name_end));
    Narrow(kNasm, s, p_ + 1);
    ++p_;
  }

  // Keeps how a line began with its directive (blanks, then the word), for
  // the lines after it.
  void RememberStart(std::string_view word, const DataDirective* d) {
    same_start_size_ = 0;
    if (line_base_ < base_) return;
    const uint8_t* begin = buf_.get() + (line_base_ - base_);
    const size_t size = static_cast<size_t>(End(word) - begin);
    if (size > sizeof same_start_ || !std::all_of(begin, Begin(word), IsSpace)) return;
    std::memcpy(same_start_, begin, size);
    same_start_size_ = size;
    same_word_ = static_cast<size_t>(Begin(word) - begin);
    same_directive_ = d;
  }

  // After the word LABEL (at `label`): its type and nothing else.
  bool LabelType(const uint8_t* label) {
    const uint8_t* back = p_;
    SkipSpaces();
    if (IsIdentStart(*p_)) {
      const std::string_view type = Word();
      SkipSpaces();
      if (IsLabelType(type) && (AtEnd() || *p_ == '\n' || *p_ == ';')) {
        Narrow(kMasmLike, label, label + 5);
        return true;
      }
    }
    p_ = back;
    return false;
  }

  // Blanks and gas's /* */ comments between values.
  void ValueSpace() {
    for (;;) {
      SkipSpaces();
      if (*p_ != '/' || p_[1] != '*') return;
      Narrow(kGas | kC, p_, p_ + 2);
      SkipBlockComment();
    }
  }

  bool ValuesEnd(uint8_t c) const {
    return AtEnd() || c == '\n' || c == ';' || c == '#' || (c == '/' && (p_[1] == '*' || p_[1] == '/'));
  }

  // The values of a data line, after its directive.
  void Values(const DataDirective& d, std::string_view directive) {
    SkipSpaces();
    if (ValuesEnd(*p_)) return;  // a line without values (a block row of width 0)
    for (;;) {
      Ensure();
      if (!FastValues<true>(d.size)) Value(d.size, directive);
      ValueSpace();
      if (*p_ == ',') {
        const uint64_t comma = Offset(p_++);
        ValueSpace();
        if (ValuesEnd(*p_)) FailAtOffset(comma, line_, line_base_, "expected a value after ','");
        continue;
      }
      if (ValuesEnd(*p_)) return;
      AfterValue();
    }
  }

  // A run of values of one shape: Prefix 1 is "0", 2 is "0x", 0 is "$"
  // (each of them the same as the run's first value), then two hexadecimal
  // digits per byte of the item, an "h" when Suffix, a ",". Returns where
  // the run stopped; `after_value` tells whether that is right after a value
  // (else at the start of one it did not take). With Lines, the run reads
  // on over a line end into a line that begins as the last data line did
  // ("     DD "), as Line() would: the work per line is most of the rest.
  template <unsigned Size, unsigned Prefix, bool Suffix, bool Lines>
  const uint8_t* ShapeRun(const uint8_t* q, const uint8_t* stop, bool& after_value) {
    constexpr unsigned kPrefix = Prefix == 2 ? 2 : 1;
    constexpr unsigned kWidth = kPrefix + 2 * Size + Suffix;
    const uint8_t first = q[0], second = q[1];
    const uint16_t* pairs = Pairs();
    // Locals: stores through the byte pointer would make the compiler reload
    // every member.
    uint8_t* const out = out_.get();
    size_t used = used_;
    const uint8_t* const start = same_start_;
    const size_t start_size = Lines ? same_start_size_ : 0;
    bool value = false, comma = false;
    while (q + kWidth + 1 < stop && q[0] == first && (kPrefix == 1 || q[1] == second)) {
      unsigned v = 0, bad = 0;
      for (unsigned k = 0; k < Size; ++k) {
        uint16_t two;
        std::memcpy(&two, q + kPrefix + 2 * k, 2);
        const unsigned x = pairs[two];
        bad |= x;
        v = v << 8 | x;
      }
      if (Suffix) bad |= (q[kWidth - 1] | 0x20) != 'h' ? 0x100 : 0;
      const uint8_t next = q[kWidth];
      if (bad > 0xFF || (next != ',' && IsIdent(next))) break;
      if (used + 4 > kOutSize) {
        used_ = used;
        Flush();
        used = 0;
      }
      StoreLittle(out + used, v);
      used += Size;
      q += kWidth;
      if (next != ',') {
        const uint8_t* nl = q + (next == '\r');
        if (Lines && start_size > 0 && *nl == '\n' && nl + 2 + start_size < stop &&
            std::memcmp(nl + 1, start, start_size) == 0 && nl[1 + start_size] == ' ' && nl[2 + start_size] == first) {
          ++line_;
          line_base_ = Offset(nl + 1);
          q = nl + 2 + start_size;
          comma = false;
          continue;
        }
        value = true;
        break;
      }
      ++q;
      comma = true;
    }
    used_ = used;
    // A "," not followed by a value of the shape is left to the caller.
    if (!value && comma) {
      --q;
      value = true;
    }
    after_value = value;
    return q;
  }

  template <unsigned Size, bool Lines>
  const uint8_t* ShapeRunOf(unsigned prefix, bool suffix, const uint8_t* q, const uint8_t* stop, bool& after_value) {
    switch (prefix * 2 + suffix) {
      case 0: return ShapeRun<Size, 0, false, Lines>(q, stop, after_value);
      case 1: return ShapeRun<Size, 0, true, Lines>(q, stop, after_value);
      case 2: return ShapeRun<Size, 1, false, Lines>(q, stop, after_value);
      case 3: return ShapeRun<Size, 1, true, Lines>(q, stop, after_value);
      case 4: return ShapeRun<Size, 2, false, Lines>(q, stop, after_value);
      default: return ShapeRun<Size, 2, true, Lines>(q, stop, after_value);
    }
  }

  // The listing writers' own forms (0ffh, 0xff, $ff, and hexadecimal
  // without a suffix where the radix is 16), "," between them and no blanks,
  // in one tight loop that needs no narrowing. True when it stopped right
  // after a value; false when p_ stands at a value it leaves to Value().
  // Lines: the values of assembler data lines, which may read on into the
  // next such line (a template argument, so that C's values keep the loop
  // the compiler makes without it).
  template <bool Lines = false>
  bool FastValues(unsigned size) {
    const uint64_t limit = (uint64_t{1} << (size * 8)) - 1;
    const bool radix16 = Radix16();
    const uint8_t candidates = candidates_;
    const uint8_t* q = p_;
    const uint8_t* const stop = end_ - std::min<ptrdiff_t>(end_ - p_, 64);  // room for the longest such value
    bool after_value = false;
    // Most lines hold values of one width, as the writers write them:
    // prefix, two digits per byte, suffix, ",". Those go fastest.
    if (q < stop) {
      size_t prefix = 0;
      uint8_t bits = 0;
      if (q[0] == '0' && (q[1] | 0x20) == 'x') {
        prefix = 2;
        bits = radix16 ? kAll : kNasm | kGas | kC;
      } else if (q[0] == '$') {
        prefix = 1;
        bits = kCa65;
      } else if (q[0] == '0') {
        prefix = 1;
        const uint8_t after = q[1 + 2 * size];
        bits = (after | 0x20) == 'h' ? kMasmLike | kNasm : radix16 ? kAll : 0;
      }
      const bool suffix = prefix == 1 && q[0] == '0' && (q[1 + 2 * size] | 0x20) == 'h';
      if (bits != 0 && (candidates & bits) == candidates) {
        const unsigned kind = q[0] == '$' ? 0 : static_cast<unsigned>(prefix);
        q = size == 1   ? ShapeRunOf<1, Lines>(kind, suffix, q, stop, after_value)
            : size == 2 ? ShapeRunOf<2, Lines>(kind, suffix, q, stop, after_value)
                        : ShapeRunOf<4, Lines>(kind, suffix, q, stop, after_value);
        if (after_value) {
          p_ = q;
          return true;
        }
      }
    }
    while (q < stop) {
      const uint8_t* start = q;
      uint8_t bits;
      if (q[0] == '0' && (q[1] | 0x20) == 'x') {
        q += 2;
        bits = radix16 ? kAll : kNasm | kGas | kC;
      } else if (q[0] == '$') {
        ++q;
        bits = IsDigit(*q) ? kCa65 | kNasm : kCa65;
      } else if (IsDigit(q[0])) {
        bits = 0;
      } else {
        break;
      }
      const uint8_t* digits = q;
      uint64_t v = 0;
      unsigned d;
      while ((d = kChars.digit[*q]) < 16) {
        v = v * 16 + d;
        ++q;
      }
      const ptrdiff_t n = q - digits;
      if (bits == 0 && (*q | 0x20) == 'h') {
        ++q;
        bits = kMasmLike | kNasm;
      } else if (bits == 0 && radix16) {
        bits = kAll;
      }
      if (n == 0 || n > 16 || bits == 0 || IsIdent(*q) || (candidates & bits) != candidates || v > limit) {
        q = start;
        break;
      }
      PutItem(static_cast<uint32_t>(v), size);
      after_value = true;
      if (*q != ',' || !(IsDigit(q[1]) || q[1] == '$')) break;
      ++q;
      after_value = false;
    }
    p_ = q;
    return after_value;
  }

  // What stands after a value where a "," belongs.
  [[noreturn]] void AfterValue() {
    const uint8_t c = *p_;
    if (IsIdentStart(c)) {
      const std::string_view w = Word();
      if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data: list every value");
      Fail(Begin(w), "expected ',' before " + Quoted(Begin(w), End(w)));
    }
    if (c < 32 || c >= 127) Fail(p_, Unexpected(c));
    if (std::strchr("+-*/%()<>&|^~!", c) != nullptr)
      Fail(p_, std::string("expressions are not data: '") + static_cast<char>(c) + "'");
    if (c == '}' || c == '{' || c == ']' || c == '[') Fail(p_, Unexpected(c));
    Fail(p_, "expected ',' between values");
  }

  // Checks one value against its item's range and writes it.
  void Emit(uint64_t magnitude, bool negative, unsigned size, const uint8_t* token, std::string_view type) {
    const uint64_t limit = negative ? uint64_t{1} << (size * 8 - 1) : (uint64_t{1} << (size * 8)) - 1;
    if (magnitude > limit)
      Fail(token, "value " + std::string(reinterpret_cast<const char*>(token), static_cast<size_t>(p_ - token)) +
                      " does not fit in " + std::string(type));
    PutItem(static_cast<uint32_t>(negative ? 0 - magnitude : magnitude), size);
  }

  // One value of an assembler data line.
  void Value(unsigned size, std::string_view directive) {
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
      Narrow(c == '%' ? kCa65 : IsDigit(*s) ? kCa65 | kNasm : kCa65, token, p_);
      Emit(v, negative, size, token, directive);
      return;
    }
    if (IsIdentStart(c)) {
      const std::string_view w = Word();
      if (IsNotData(w)) Fail(Begin(w), Quoted(Begin(w), End(w)) + " is not data");
      Fail(token, Quoted(token, p_) + " is not a value: symbols and expressions are not data");
    }
    if (c == '(' || c == '<' || c == '>' || c == '+' || c == '~' || c == '-')
      Fail(p_, std::string("expressions are not data: '") + static_cast<char>(c) + "'");
    if (AtEnd() || c == '\n' || c == ',') Fail(p_, "expected a value");
    Fail(p_, Unexpected(c));
  }

  // A number from p_ (a digit); `token` includes a sign before it.
  void Number(const uint8_t* token, unsigned size, std::string_view type, bool negative) {
    const uint8_t* s = p_;
    while (IsIdent(*p_)) ++p_;
    if (p_ == end_ && !eof_) Fail(token, "number too long");
    const uint8_t* e = p_;
    if (candidates_ == kC) {
      // C's integer suffixes: 255u, 0xffUL.
      while (e - s > 1 && (kChars.lower[e[-1]] == 'u' || kChars.lower[e[-1]] == 'l')) --e;
    }
    const NumberReading r = ReadNumber(s, e, Radix16());
    const uint8_t possible = candidates_ & (r.syntaxes | r.octal_syntaxes);
    if ((r.syntaxes | r.octal_syntaxes) == 0) Fail(token, Quoted(token, p_) + " is not a number");
    if (possible == 0) Narrow(r.syntaxes | r.octal_syntaxes, token, p_);
    const bool decimal = possible & r.syntaxes, octal = possible & r.octal_syntaxes;
    if (decimal && octal && r.value != r.octal)
      Fail(token, Quoted(token, p_) + " is " + std::to_string(r.value) + " in " + SyntaxList(possible & r.syntaxes) +
                      " but " + std::to_string(r.octal) + " in " + SyntaxList(possible & r.octal_syntaxes) +
                      ": give --syntax");
    Narrow(possible, token, p_);
    Emit(decimal ? r.value : r.octal, negative, size, token, type);
  }

  // A quoted string or character in an assembler line; p_ at its quote.
  void String(unsigned size, std::string_view directive) {
    const uint8_t quote = *p_;
    const uint8_t* token = p_;
    const uint64_t offset = Offset(p_);
    ++p_;
    uint64_t count = 0;
    uint8_t first = 0;
    bool doubled = false;
    for (;;) {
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
      if (size == 1) PutItem(c, 1);
    }
    const uint8_t* at = token != nullptr ? token : p_;
    if (doubled) Narrow(kMasmLike, at, p_);
    if (count >= 2) Narrow(quote == '\'' ? kMasmLike | kNasm : kMasmLike | kNasm | kCa65, at, p_);
    else if (quote == '"') Narrow(kMasmLike | kNasm | kCa65, at, p_);
    else Narrow(kAsm, at, p_);
    if (size == 1) return;
    if (count != 1)
      FailAtOffset(offset, line_, line_base_,
                   (count == 0 ? "empty string in " : "string in ") + std::string(directive) +
                       " (only byte lines take strings)");
    PutItem(first, size);
  }

  // ---- C ------------------------------------------------------------------

  // Blanks, line ends, comments and preprocessor lines between C tokens.
  void CSpace() {
    for (;;) {
      SkipSpaces();
      Ensure();
      const uint8_t c = *p_;
      if (AtEnd()) return;
      if (c == '\n') {
        NewLine();
      } else if (c == '#' || (c == '/' && p_[1] == '/')) {
        SkipToLineEnd();
      } else if (c == '/' && p_[1] == '*') {
        SkipBlockComment();
      } else {
        return;
      }
    }
  }

  void CDeclarations() {
    for (;;) {
      CSpace();
      if (AtEnd()) return;
      if (IsDigit(*p_) || *p_ == '-' || *p_ == '\'') {
        CList();
        continue;
      }
      if (!IsIdentStart(*p_)) Fail(p_, *p_ == ';' ? std::string("unexpected ';'") : Unexpected(*p_));
      CDeclaration(Word());
    }
  }

  // Values outside any declaration, as the C listing without a label
  // writes them to be included in an initialiser of the reader's own. Their
  // item is what the first value's width says, as that listing writes them:
  // 0x and four digits a word, eight a double word, anything else a byte.
  void CList() {
    const uint8_t* q = p_ + (*p_ == '-');
    size_t digits = 0;
    if (q[0] == '0' && (q[1] | 0x20) == 'x')
      while (kChars.digit[q[2 + digits]] < 16) ++digits;
    CListFrom(digits == 4 ? 2 : digits == 8 ? 4 : 1, kAtValue);
  }

  // Where a list stands: at a value, after one, after a ",".
  enum ListAt : uint8_t { kAtValue, kAfterValue, kAfterComma };
  void CListFrom(unsigned size, ListAt at) {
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

  void Expect(uint8_t c, const char* what) {
    CSpace();
    if (*p_ != c || AtEnd()) Fail(p_, std::string("expected ") + what);
    ++p_;
  }

  // One declaration, from its first word: "const unsigned char name[] =
  // { ... };" lists data; "const size_t name_len = 17;" only counts it.
  void CDeclaration(std::string_view first) {
    std::string type;
    bool any_type = false, is_char = false, is_short = false, pointer = false;
    int longs = 0;
    unsigned fixed = 0;
    std::string_view w = first;
    const uint8_t* type_at = Begin(first);
    for (;;) {
      const CTypeWord* t = FindCTypeWord(w);
      if (t == nullptr) break;
      if (t->kind != CWord::kQualifier) {
        if (type.empty()) type_at = Begin(w);
        if (!type.empty()) type += ' ';
        type += w;
        any_type = true;
        is_char |= t->kind == CWord::kChar;
        is_short |= t->kind == CWord::kShort;
        longs += t->kind == CWord::kLong;
        if (t->kind == CWord::kFixed) fixed = t->size;
      }
      CSpace();
      if (*p_ == '*' && any_type && !pointer) {  // "unsigned char *const name"
        pointer = true;
        ++p_;
        CSpace();
      }
      if (!IsIdentStart(*p_)) Fail(p_, "expected a name");
      w = Word();
    }
    if (!any_type) Fail(Begin(w), "unknown type " + Quoted(Begin(w), End(w)));
    const unsigned size = fixed != 0 ? fixed : is_char ? 1 : is_short ? 2 : longs > 0 ? 8 : 4;
    const std::string name(w);
    const uint8_t* name_at = Begin(w);
    CSpace();
    bool array = false;
    uint64_t declared = 0;
    bool has_count = false;
    if (*p_ == '[') {
      array = true;
      ++p_;
      CSpace();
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
    }
    if (*p_ == ';') Fail(name_at, "'" + name + "' has no initialiser");
    if (pointer && array) Fail(name_at, "'" + name + "' is a table of addresses: not data");
    Expect('=', "'='");
    CSpace();
    if (pointer) {
      // The C listing of no data: a null pointer, as C has no empty array.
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
      return;
    }
    if (!array) {
      // A scalar: the length beside the array, not data of its own.
      const uint8_t* s = p_;
      if (*p_ == '-') ++p_;
      if (!IsDigit(*p_)) Fail(s, "expected a number");
      while (IsIdent(*p_)) ++p_;
      Expect(';', "';'");
      return;
    }
    if (*p_ == '"') Fail(p_, "string initialisers are not data here: list the values in { }");
    if (size != 1 && size != 2 && size != 4)
      Fail(type_at, "'" + type + "' items are not bytes, words or double words");
    Expect('{', "'{'");
    CArrayValues(size, type, name, has_count, declared);
  }

  // The values of an array up to its "}" and the ";" after it.
  void CArrayValues(unsigned size, const std::string& type, const std::string& name, bool has_count,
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
      count += (Emitted() - before) / size;
      if (has_count && count > declared)
        Fail(at, "too many values for '" + name + "[" + std::to_string(declared) + "]'");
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
    if (has_count) PutZeros((declared - count) * size);  // C fills the rest with zeros
    Expect(';', "';'");
  }

  void CValue(unsigned size, std::string_view type) {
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

  // 'A', '\n', '\x41', '\101': one byte.
  uint32_t CharConstant() {
    const uint8_t* token = p_++;
    auto next = [&]() -> uint8_t {
      if (AtEnd() || *p_ == '\n') Fail(token, "unterminated character constant");
      return *p_++;
    };
    uint32_t v = 0;
    if (*p_ == '\\') {
      ++p_;
      const uint8_t e = next();
      static constexpr char kSimple[] = "n\nt\tr\ra\ab\bf\fv\ve\x1b\\\\''\"\"??";
      const char* simple = std::strchr(kSimple, e);
      if (e >= '0' && e <= '7') {
        v = e - '0';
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

  DecodeInput& input_;
  ListingOutput& output_;
  const DecodeOptions& options_;
  DecodeResult result_;

  std::unique_ptr<uint8_t[]> buf_;
  const uint8_t* p_ = nullptr;
  uint8_t* end_ = nullptr;
  bool eof_ = false;
  uint64_t base_ = 0;       // offset of buf_[0] in the listing
  uint64_t line_ = 1;
  uint64_t line_base_ = 0;  // offset of the current line's first byte

  std::unique_ptr<uint8_t[]> out_;
  size_t used_ = 0;
  const bool at_start_;

  uint8_t candidates_ = kAll;
  uint64_t narrowed_line_ = 1;
  bool marker_seen_ = false;
  uint8_t c_array_ = 0;  // see DecoderState
  std::string c_type_;
  uint8_t c_list_ = 0;
  uint8_t c_list_at_ = 0;
  bool may_suspend_ = false;
  uint8_t same_start_[16] = {};  // the start of the last data line, up to its directive
  size_t same_start_size_ = 0;
  size_t same_word_ = 0;         // where its directive begins
  const DataDirective* same_directive_ = nullptr;
  bool block_remark_ = false;
};

}  // namespace

ssize_t DecodeInput::ReadAt(uint64_t, uint8_t*, size_t) {
  errno = ESPIPE;
  return -1;
}

ssize_t FdDecodeInput::Read(uint8_t* out, size_t count) {
  for (;;) {
    const ssize_t got = read(fd_, out, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t FdDecodeInput::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= size_) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos));
  for (;;) {
    const ssize_t got = pread(fd_, out, count, static_cast<off_t>(start_ + pos));
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t MemoryDecodeInput::Read(uint8_t* out, size_t count) {
  const size_t n = std::min(count, bytes_.size());
  std::memcpy(out, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<ssize_t>(n);
}

ssize_t MemoryDecodeInput::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= all_.size()) return 0;
  const size_t n = std::min<size_t>(count, all_.size() - static_cast<size_t>(pos));
  std::memcpy(out, all_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

unsigned DefaultDecodeThreads() { return static_cast<unsigned>(DefaultWorkers()); }

namespace {

// The bytes of `first`, then of `second`, then the rest of `tail`.
class JoinedInput : public DecodeInput {
 public:
  JoinedInput(std::string_view first, std::string_view second, DecodeInput& tail)
      : first_(first), second_(second), tail_(tail) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    std::string_view& head = first_.empty() ? second_ : first_;
    if (head.empty()) return tail_.Read(out, count);
    const size_t n = std::min(count, head.size());
    std::memcpy(out, head.data(), n);
    head.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::string_view first_, second_;
  DecodeInput& tail_;
};

// A positional listing read front to back from `begin`, up to and with the
// first line feed at or after `cut` (or to the end): one piece of it, or with
// no cut the rest of it. An input that ends early (a file that shrank) ends
// the piece there.
class RangeInput : public DecodeInput {
 public:
  RangeInput(DecodeInput& listing, uint64_t size, uint64_t begin, uint64_t cut = UINT64_MAX)
      : listing_(listing), size_(size), pos_(begin), cut_(cut) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    if (done_ || count == 0) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos_));
    const ssize_t got = n == 0 ? 0 : listing_.ReadAt(pos_, out, n);
    if (got < 0) return got;
    if (got == 0) {
      done_ = at_end_ = true;
      return 0;
    }
    size_t take = static_cast<size_t>(got);
    if (pos_ + take > cut_) {
      const size_t from = static_cast<size_t>(std::max(cut_, pos_) - pos_);
      if (const void* nl = std::memchr(out + from, '\n', take - from)) {
        take = static_cast<size_t>(static_cast<const uint8_t*>(nl) - out) + 1;
        done_ = true;
      }
    }
    pos_ += take;
    if (pos_ >= size_) done_ = at_end_ = true;
    return static_cast<ssize_t>(take);
  }
  uint64_t position() const { return pos_; }
  // Whether the piece ran to the end of the listing.
  bool at_end() const { return at_end_; }

 private:
  DecodeInput& listing_;
  uint64_t size_, pos_, cut_;
  bool done_ = false, at_end_ = false;
};

// A piece's bytes, held until the pieces before it are written. C's
// declared sizes can list far more bytes than a piece has characters: past a
// bound the piece fails, and the decoder that reads on writes them through.
class PieceOutput : public ListingOutput {
 public:
  PieceOutput(std::string& bytes, size_t bound) : bytes_(bytes), bound_(bound) {}
  bool Write(const char* data, size_t count) override {
    if (bytes_.size() + count > bound_) {
      errno = EFBIG;
      return false;
    }
    bytes_.append(data, count);
    return true;
  }

 private:
  std::string& bytes_;
  size_t bound_;
};

// One piece of the listing, decoded on its own thread from an assumed
// state. Its lines are numbered from 1 here; settling it in order tells
// where they stand in the listing. A piece is either text a reader has read, or a
// range [from, to) of a positional listing: then it begins at the first line
// start at or after `from` and ends at the first one at or after `to`, so
// that pieces side by side meet exactly, each found by the piece's own
// thread.
struct Piece {
  std::string_view text;
  uint64_t from = 0, to = 0;
  bool at_start = false;
  bool last = false;  // ends the listing (text pieces)
  DecoderState start, end;
  uint64_t size = 0;   // listing bytes decoded
  bool ready = false;  // decoded (positional window)
  // Mapped output: settled and at `offset` of the output; being put there;
  // put there.
  bool placed = false, copying = false, copied = false;
  uint64_t offset = 0;
  uint64_t lines = 0;  // line ends decoded
  DecodeResult result;
  std::string bytes;

  void Decode(const DecodeOptions& options, DecodeInput* listing, uint64_t listing_size) {
    if (listing == nullptr) {
      MemoryDecodeInput in(text);
      Run(in, options, text.size(), last);
      size = text.size();
      return;
    }
    uint64_t begin = from;
    if (from > 0 && !LineStart(*listing, begin)) return;
    RangeInput in(*listing, listing_size, begin, to == 0 ? 0 : to - 1);
    Run(in, options, to - from, to >= listing_size);
    if (in.at_end() && to < listing_size) {
      // The listing ended within the piece's last line: it is the last.
      RangeInput again(*listing, listing_size, begin, to - 1);
      Run(again, options, to - from, true);
      size = again.position() - begin;
      return;
    }
    size = in.position() - begin;
  }

 private:
  void Run(DecodeInput& in, const DecodeOptions& options, uint64_t span, bool ends_listing) {
    bytes.clear();
    // Data lines list fewer bytes than they have characters.
    PieceOutput out(bytes, static_cast<size_t>(span) + (size_t{1} << 16));
    Decoder d(in, out, options, start, 1, at_start);
    if (!ends_listing) d.MayStopInArray();
    result = d.Run();
    end = d.State();
    lines = d.line() - 1;
  }

  // Finds the first line start at or after `from` (> 0) before `to`, into
  // `begin`; false when there is none: the piece is empty, a line runs
  // through it (or a read failed, which it reports).
  bool LineStart(DecodeInput& listing, uint64_t& begin) {
    uint8_t look[4096];
    for (uint64_t at = from - 1; at + 1 < to;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof look, to - 1 - at));
      const ssize_t got = listing.ReadAt(at, look, n);
      if (got < 0) {
        Empty();
        result.file = {FileFailure::kReadInput, errno != 0 ? errno : EIO};
        return false;
      }
      if (got == 0) break;
      if (const void* nl = std::memchr(look, '\n', static_cast<size_t>(got))) {
        begin = at + static_cast<uint64_t>(static_cast<const uint8_t*>(nl) - look) + 1;
        return true;
      }
      at += static_cast<uint64_t>(got);
    }
    Empty();
    return false;
  }
  void Empty() {
    bytes.clear();
    result = {};
    end = start;
    size = lines = 0;
  }
};

// Threads kept for the whole decode. Each batch of tasks is shared out among
// them and the thread that hands it out, which may first do a job of its own
// (reading ahead).
class Pool {
 public:
  explicit Pool(unsigned helpers) {
    // Fewer threads, or none: the caller does the rest.
    for (unsigned k = 0; k < helpers; ++k) {
      std::optional<std::thread> t = StartMaskedThread([this] { Work(); });
      if (!t) break;
      threads_.push_back(std::move(*t));
    }
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  size_t helpers() const { return threads_.size(); }

  // Runs own() on this thread, then shares out task(0) ... task(count - 1)
  // with the threads, and returns once all have ended.
  template <typename Task, typename Own>
  void Run(size_t count, const Task& task, const Own& own) {
    const std::function<void(size_t)> run = task;
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &run;
    next_ = done_ = 0;
    count_ = count;
    lock.unlock();
    wake_.notify_all();
    own();
    lock.lock();
    while (next_ < count_) Take(lock);
    finished_.wait(lock, [&] { return done_ == count_; });
    task_ = nullptr;
    count_ = next_ = 0;
  }

 private:
  // Runs the next task, with the lock held before and after.
  void Take(std::unique_lock<std::mutex>& lock) {
    const size_t k = next_++;
    const std::function<void(size_t)>* task = task_;
    lock.unlock();
    (*task)(k);
    lock.lock();
    if (++done_ == count_) finished_.notify_all();
  }
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || next_ < count_; });
      if (quit_) return;
      Take(lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(size_t)>* task_ = nullptr;
  size_t count_ = 0, next_ = 0, done_ = 0;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// Large listings in parallel: pieces that end at line ends are decoded by
// the threads at once, each from the state the pieces before it were last
// known to end in. A piece's bytes count only when the piece before it ended
// in that same state; any other piece is decoded again from the right state
// (which for C says whether it stands between an array's values), and a
// fault, or a line longer than a chunk, hands the rest to one decoder that
// reads on from there: the result is always that of one decoder reading the
// whole listing. A positional listing streams through a window of pieces
// that the threads read themselves; one read front to back goes in rounds of
// a chunk: while a round is decoded, the one before is written and the next
// one read.
class ChunkedDecode {
 public:
  ChunkedDecode(DecodeInput& input, ListingOutput& output, const DecodeOptions& options, const DecodeWork& work)
      : input_(input), output_(output), options_(options), work_(work), threads_(std::max(1u, work.threads)),
        pool_(threads_ - 1) {
    state_.candidates = options.syntax_given ? SyntaxBit(options.syntax) : kAll;
    positional_ = input.Positional(size_);
    if (positional_ && work.mapped_fd >= 0) bus_.emplace();
    mapped_ = bus_ && bus_->installed();
  }

  DecodeResult Run() { return positional_ ? RunPositional() : RunSequential(); }

 private:
  struct Chunk {
    explicit Chunk(size_t capacity) : data(new char[capacity]) {}
    std::unique_ptr<char[]> data;
    size_t size = 0;
  };
  struct Round {
    std::vector<Piece> pieces;  // kept with their buffers from round to round
    size_t count = 0;
  };

  // A small first round: it tells the syntax, and a C listing (read by one
  // decoder) has not been read twice for nothing.
  static constexpr size_t kFirstChunk = size_t{64} << 10;
  static constexpr unsigned kPiecesPerThread = 8;
  // Mapped output: fewer, larger pieces, each one mapping and its page
  // faults (measured, 8 threads, 64 MiB of dwords on tmpfs: 3 per thread
  // took 15% less time than 8).
  static constexpr unsigned kMappedPiecesPerThread = 3;
  // Mapped output pays off where the output is dense: at least one byte
  // for this many of the listing (dwords, words, 64 x 64 blocks). Below, the
  // page faults cost more than the one writer does (bytes, 0.18 per byte of
  // the listing: 10-20% slower mapped).
  static constexpr uint64_t kDenseOutput = 5;
  // A listing read front to back is held a chunk at a time, twice (one
  // decoded, one read): chunks of at most this.
  static constexpr size_t kReadChunk = size_t{4} << 20;
  // The mapped output grows in steps of this, ahead of the pieces.
  static constexpr uint64_t kGrowBytes = uint64_t{64} << 20;

  // A positional listing in a window of pieces: the threads take the
  // next range as soon as a slot is free, each decoding it from the state
  // the pieces settled so far end in; whichever thread finds the next piece
  // in order decoded (and no other thread at it) settles it and writes it
  // out, and the ones after it that are ready. No thread has a part of its
  // own that the others wait for when it is not running. The first piece
  // goes alone: it tells the syntax.
  struct Window {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t next = 0;       // pieces handed out
    uint64_t settled = 0;    // pieces settled (and written, unless mapped)
    uint64_t freed = 0;      // pieces written: their slots are free
    uint64_t file_size = 0;  // of the mapped output, grown ahead of the pieces
    uint64_t next_from = 0;  // where the next piece's range begins
    bool all_out = false;    // every range handed out
    bool writing = false;    // a thread is settling and writing
    bool stop = false;       // a fault or a failed write: no more pieces
    bool fallback = false;   // the rest of the listing is for one decoder
    int write_error = 0;
    bool mapped = false;     // the pieces go into the mapped output
    DecoderState state;      // the state settled so far, for new pieces
  };

  bool CanTake(const Window& w, size_t slots) const {
    return !w.all_out && !w.stop && w.next - w.freed < slots && (w.next == 0 || w.settled > 0);
  }

  // Hands out the next range and decodes it, with the lock held before
  // and after.
  void TakePiece(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock) {
    const uint64_t j = w.next++;
    Piece& p = ring[j % ring.size()];
    const uint64_t span = j == 0 ? std::min<uint64_t>(work_.chunk_bytes, kFirstChunk)
                                 : std::max<uint64_t>(work_.chunk_bytes / ring.size(), 1);
    p.from = w.next_from;
    p.to = std::min(size_, p.from + span);
    p.at_start = j == 0;
    p.start = w.state;
    p.ready = p.placed = p.copying = p.copied = false;
    w.next_from = p.to;
    w.all_out = w.next_from >= size_;
    lock.unlock();
    p.Decode(options_, &input_, size_);
    lock.lock();
    p.ready = true;
    w.changed.notify_all();
  }

  bool CanWrite(const Window& w, const std::vector<Piece>& ring) const {
    return !w.writing && !w.stop && w.settled < w.next && ring[w.settled % ring.size()].ready;
  }

  // Settles and writes the pieces ready in order, with the lock held before
  // and after.
  void WriteReady(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock) {
    w.writing = true;
    bool map = w.mapped;  // changed by the writer only
    while (!w.stop && w.settled < w.next && ring[w.settled % ring.size()].ready) {
      Piece& p = ring[w.settled % ring.size()];
      lock.unlock();
      const bool settled = SettleOne(p);
      // The first piece tells how dense the output is.
      if (settled && w.settled == 0) map = mapped_ && (work_.map_sparse || p.bytes.size() * kDenseOutput >= p.size);
      const int e = !settled ? 0 : map ? Place(w, p) : WriteAll(p);
      lock.lock();
      w.mapped = map;
      if (!settled || e != 0) {
        w.fallback = !settled;
        // A write error another thread's copy set meanwhile stays.
        if (e != 0) w.write_error = e;
        w.stop = true;
        break;
      }
      w.state = state_;
      ++w.settled;
      if (map) p.placed = true;
      else w.freed = w.settled;
      w.changed.notify_all();
    }
    w.writing = false;
    w.changed.notify_all();
  }

  // Mapped output: the settled piece's place, with the file grown to take
  // it (sizing takes no room; the pages come when they are written).
  // Settling, one thread at a time.
  int Place(Window& w, Piece& p) {
    p.offset = result_.bytes - p.bytes.size();
    const uint64_t end = p.offset + p.bytes.size();
    if (end > w.file_size) {
      const uint64_t grown = (end + kGrowBytes - 1) / kGrowBytes * kGrowBytes;
      if (ftruncate(work_.mapped_fd, static_cast<off_t>(grown)) != 0) return errno;
      w.file_size = grown;
    }
    return 0;
  }

  // The placed piece that this thread should put next: the one it decoded
  // (its bytes are still in this core's cache), else the first.
  Piece* ToCopy(Window& w, std::vector<Piece>& ring, Piece* mine) {
    if (mine != nullptr && mine->placed && !mine->copying) return mine;
    for (uint64_t j = w.freed; j < w.settled; ++j) {
      Piece& p = ring[j % ring.size()];
      if (p.placed && !p.copying) return &p;
    }
    return nullptr;
  }

  // Puts a placed piece's bytes into the output, with the lock held before
  // and after; frees the slots of the pieces put so far in order.
  void Copy(Window& w, std::vector<Piece>& ring, Piece& p, std::unique_lock<std::mutex>& lock) {
    p.copying = true;
    lock.unlock();
    int e = 0;
    if (!p.bytes.empty()) {
      bool lost = false;
      if (!FillMappedWindow(
              work_.mapped_fd, p.offset, p.bytes.size(),
              [&](char* at) { std::memcpy(at, p.bytes.data(), p.bytes.size()); }, lost))
        e = PwriteAll(p);
      else if (lost)
        e = ENOSPC;
    }
    lock.lock();
    p.copied = true;
    if (e != 0 && w.write_error == 0) {
      w.write_error = e;
      w.stop = true;
    }
    while (w.freed < w.settled && ring[w.freed % ring.size()].copied) ++w.freed;
    w.changed.notify_all();
  }
  int PwriteAll(const Piece& p) {
    for (size_t done = 0; done < p.bytes.size();) {
      const ssize_t put =
          pwrite(work_.mapped_fd, p.bytes.data() + done, p.bytes.size() - done, static_cast<off_t>(p.offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : ENOSPC;
      done += static_cast<size_t>(put);
    }
    return 0;
  }

  DecodeResult RunPositional() {
    std::vector<Piece> ring(threads_ * (mapped_ ? kMappedPiecesPerThread : kPiecesPerThread));
    Window w;
    w.state = state_;
    auto work = [&] {
      std::unique_lock<std::mutex> lock(w.mutex);
      Piece* mine = nullptr;
      for (;;) {
        // Settled pieces are put in place even after a stop: the decoder
        // that reads on writes behind them.
        if (CanWrite(w, ring)) {
          WriteReady(w, ring, lock);
        } else if (Piece* p = w.mapped ? ToCopy(w, ring, mine) : nullptr) {
          Copy(w, ring, *p, lock);
          if (p == mine) mine = nullptr;
        } else if (CanTake(w, ring.size())) {
          mine = &ring[w.next % ring.size()];
          TakePiece(w, ring, lock);
        } else if (w.freed == w.settled && (w.stop || (w.all_out && w.settled == w.next))) {
          return;
        } else {
          w.changed.wait(lock);
        }
      }
    };
    pool_.Run(pool_.helpers(), [&](size_t) { work(); }, work);
    if (w.write_error != 0) return Failed({FileFailure::kWriteOutput, w.write_error});
    // The mapped output at the size of what was put, for the rest to go
    // behind.
    if (w.mapped && (ftruncate(work_.mapped_fd, static_cast<off_t>(result_.bytes)) != 0 ||
                    lseek(work_.mapped_fd, static_cast<off_t>(result_.bytes), SEEK_SET) < 0))
      return Failed({FileFailure::kWriteOutput, errno});
    if (w.fallback) {
      RangeInput rest(input_, size_, consumed_);
      return Stream(rest);
    }
    return Finished();
  }

  DecodeResult RunSequential() {
    const size_t chunk = std::min(work_.chunk_bytes, kReadChunk);
    Chunk current(chunk), next(chunk);
    bool eof = false;
    if (!Fill(current, eof, std::min(chunk, kFirstChunk)))
      return Failed({FileFailure::kReadInput, errno != 0 ? errno : EIO});
    Round* round = &rounds_[0];
    Round* written = nullptr;
    while (current.size > 0) {
      const void* nl = memrchr(current.data.get(), '\n', current.size);
      if (!eof && nl == nullptr) {  // a line longer than a chunk
        if (written != nullptr)
          if (const int e = WriteAll(*written, written->count); e != 0) return Failed({FileFailure::kWriteOutput, e});
        JoinedInput rest({current.data.get(), current.size}, {}, input_);
        return Stream(rest);
      }
      const size_t whole = eof ? current.size : static_cast<size_t>(static_cast<const char*>(nl) - current.data.get()) + 1;
      CutText(*round, std::string_view(current.data.get(), whole), eof);
      // While the threads decode, the next chunk is read behind the part
      // line this one ends in.
      bool read = true;
      int read_error = 0;
      const int e = Batch(written, *round, [&] {
        next.size = current.size - whole;
        std::memcpy(next.data.get(), current.data.get() + whole, next.size);
        read = eof || Fill(next, eof, chunk);
        read_error = errno;
      });
      if (e != 0) return Failed({FileFailure::kWriteOutput, e});
      const uint64_t before = consumed_;
      const size_t settled = Settle(*round);
      if (settled < round->count) {
        if (const int w = WriteAll(*round, settled); w != 0) return Failed({FileFailure::kWriteOutput, w});
        const size_t done = static_cast<size_t>(consumed_ - before);
        JoinedInput rest({current.data.get() + done, whole - done}, {next.data.get(), next.size}, input_);
        return Stream(rest);
      }
      if (!read) {
        if (const int w = WriteAll(*round, round->count); w != 0) return Failed({FileFailure::kWriteOutput, w});
        return Failed({FileFailure::kReadInput, read_error != 0 ? read_error : EIO});
      }
      written = round;
      round = round == &rounds_[0] ? &rounds_[1] : &rounds_[0];
      std::swap(current, next);
    }
    if (written != nullptr)
      if (const int e = WriteAll(*written, written->count); e != 0) return Failed({FileFailure::kWriteOutput, e});
    return Finished();
  }

  // Reads behind what `c` holds until it holds `size` bytes or the input
  // ends; false (errno set) when a read failed.
  bool Fill(Chunk& c, bool& eof, size_t size) {
    while (!eof && c.size < size) {
      const ssize_t got = input_.Read(reinterpret_cast<uint8_t*>(c.data.get() + c.size), size - c.size);
      if (got < 0) return false;
      if (got == 0) eof = true;
      c.size += static_cast<size_t>(got);
    }
    return true;
  }

  DecodeResult Failed(FileResult file) {
    result_.file = file;
    result_.syntaxes = state_.candidates;
    return result_;
  }
  DecodeResult Finished() {
    result_.syntaxes = state_.candidates;
    return result_;
  }

  // A few pieces per thread, so that a thread that ends early (or writes)
  // takes another. While C is possible among other syntaxes pieces cannot
  // be decoded apart: one piece, which must end in a syntax that C is not,
  // or in C alone.
  size_t PieceTarget(uint64_t span) const {
    const bool parallel = !(state_.candidates & kC) || state_.candidates == kC;
    return static_cast<size_t>(parallel ? std::max<uint64_t>(span / (threads_ * kPiecesPerThread), 1) : span);
  }
  Piece& NewPiece(Round& r) {
    if (r.pieces.size() <= r.count) r.pieces.emplace_back();
    Piece& p = r.pieces[r.count++];
    p.start = state_;
    return p;
  }

  // Cuts `region` (whole lines; the listing's end when `last`) at line ends
  // into pieces.
  void CutText(Round& r, std::string_view region, bool last) {
    const size_t target = PieceTarget(region.size());
    r.count = 0;
    for (size_t at = 0; at < region.size();) {
      size_t cut = std::min(region.size(), at + target);
      if (cut < region.size()) {
        const size_t nl = region.find('\n', cut);
        cut = nl == std::string_view::npos ? region.size() : nl + 1;
      }
      Piece& p = NewPiece(r);
      p.text = region.substr(at, cut - at);
      p.at_start = consumed_ == 0 && at == 0;
      at = cut;
      p.last = last && at == region.size();
    }
  }

  // Decodes the pieces of `round` on the threads while the bytes of
  // `written` (when not null) go out in order as one more task, the first,
  // and `own` runs on this thread. Returns 0 or the error of a failed write.
  // (One writer: writes to one file from several threads at once wait for
  // each other on the file's lock, spinning, and slow the decoding down.)
  template <typename Own>
  int Batch(Round* written, Round& round, const Own& own) {
    DecodeInput* listing = positional_ ? &input_ : nullptr;
    const size_t writes = written == nullptr ? 0 : 1;
    int error = 0;
    pool_.Run(writes + round.count,
              [&](size_t k) {
                if (k >= writes) round.pieces[k - writes].Decode(options_, listing, size_);
                else error = WriteAll(*written, written->count);
              },
              own);
    return error;
  }

  // Writes the first `count` settled pieces of `r` in order; 0 or the error.
  int WriteAll(Round& r, size_t count) {
    for (size_t k = 0; k < count; ++k)
      if (const int e = WriteAll(r.pieces[k]); e != 0) return e;
    return 0;
  }
  int WriteAll(const Piece& p) {
    if (!output_.Write(p.bytes.data(), p.bytes.size())) return errno != 0 ? errno : EIO;
    return 0;
  }

  // Takes the decoded pieces in order, each decoded again first when the
  // one before it ended in another state than it began in, and gives each
  // its bytes; returns how many: the rest of the listing is
  // left to one decoder that reads on.
  size_t Settle(Round& r) {
    for (size_t k = 0; k < r.count; ++k)
      if (!SettleOne(r.pieces[k])) return k;
    return r.count;
  }
  // Settles the next piece; false when the rest is for one decoder.
  bool SettleOne(Piece& p) {
    if (!p.start.SameAs(state_)) {
      p.start = state_;
      p.Decode(options_, positional_ ? &input_ : nullptr, size_);
    }
    if (!p.result.ok() || ((p.end.candidates & kC) && p.end.candidates != kC)) return false;
    result_.bytes += p.bytes.size();
    const bool narrowed = p.end.candidates != state_.candidates;
    state_ = p.end;
    if (narrowed) state_.narrowed_line += line_ - 1;
    else state_.narrowed_line = p.start.narrowed_line;
    line_ += p.lines;
    consumed_ += p.size;
    return true;
  }

  // One decoder for the rest of the listing, from a line start.
  DecodeResult Stream(DecodeInput& rest) {
    Decoder d(rest, output_, options_, state_, line_, consumed_ == 0);
    DecodeResult r = d.Run();
    r.bytes += result_.bytes;
    return r;
  }

  DecodeInput& input_;
  ListingOutput& output_;
  const DecodeOptions& options_;
  const DecodeWork work_;
  const unsigned threads_;
  bool positional_ = false;
  uint64_t size_ = 0;  // of a positional listing
  DecoderState state_;
  uint64_t line_ = 1;
  uint64_t consumed_ = 0;  // of the listing, decoded and settled
  DecodeResult result_;
  Round rounds_[2];
  std::optional<BusErrorCatch> bus_;
  bool mapped_ = false;  // pieces go into work_.mapped_fd through mapped windows
  Pool pool_;
};

}  // namespace

DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options,
                           const DecodeWork& work) {
  if (work.threads <= 1 || work.chunk_bytes == 0) {
    DecoderState start;
    start.candidates = options.syntax_given ? SyntaxBit(options.syntax) : kAll;
    Decoder decoder(input, output, options, start, 1, true);
    return decoder.Run();
  }
  ChunkedDecode chunked(input, output, options, work);
  return chunked.Run();
}

DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options) {
  DecodeWork work;
  work.threads = DefaultDecodeThreads();
  return DecodeListing(input, output, options, work);
}

}  // namespace terevox
