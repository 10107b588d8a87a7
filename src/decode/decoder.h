// The decoder: one pass through a listing in a fixed buffer, statement by
// statement, writing the bytes its data lines define. Its parts live beside
// it: reading (lexer.cpp), syntax guessing (syntax_guess.cpp), numbers
// (numbers.cpp), the writers' own value forms (fast_path.h) and C
// declarations (c_declarations.cpp); the statement loop is decoder.cpp.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "decode/decode.h"
#include "decode/lexer.h"
#include "decode/numbers.h"
#include "decode/syntax_guess.h"

namespace terevox::decoding {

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
  DecodeResult Run();

 private:
  static constexpr size_t kWindow = 4096;  // longest token; lookahead kept at every token
  static constexpr size_t kCapacity = (size_t{128} << 10) + kWindow;
  static constexpr size_t kOutSize = size_t{64} << 10;

  // ---- input (lexer.cpp) ------------------------------------------------

  uint64_t Offset(const uint8_t* at) const { return base_ + static_cast<uint64_t>(at - buf_.get()); }
  bool AtEnd() const { return p_ >= end_; }

  // Keeps the unread rest and reads more behind it, until a whole window
  // lies ahead or the input has ended. A zero byte stands after the end.
  void Refill();
  void Ensure() {
    if (static_cast<size_t>(end_ - p_) < kWindow && !eof_) Refill();
  }
  // Past a line feed at p_.
  void NewLine() {
    ++p_;
    ++line_;
    line_base_ = Offset(p_);
  }
  void SkipSpaces() {
    for (;;) {
      while (IsSpace(*p_)) ++p_;
      if (p_ < end_ || eof_) return;
      Refill();
    }
  }
  // Whether the token from `s` to p_ is longer than the window: so it is
  // refused whatever the reads have brought in behind it, so that the
  // message never depends on their sizes.
  bool TooLong(const uint8_t* s) const {
    return static_cast<size_t>(p_ - s) >= kWindow || (p_ == end_ && !eof_);
  }
  // To the line feed that ends the line (left for the caller) or the end.
  void SkipToLineEnd();
  static constexpr ptrdiff_t kKeptBehind = 8;
  // At a line's end after SkipToLineEnd: whether its last character is
  // '\\' (before a CR, or with C also before blanks, as gcc takes it).
  bool EndsInBackslash(bool blanks_after) const;
  // A comment line that ends in '\\' goes on in the next line (C and NASM
  // join such lines before they read comments): past all of them.
  void SkipContinuedLines(bool blanks_after);
  // p_ at a line feed: whether the line after it holds nothing but blanks.
  bool NextLineBlank();
  // What a piece ends in goes on in the line after it, which the next
  // piece cannot know: the piece fails, and one decoder reads on from its
  // start (the message is never shown).
  void PieceEndsWithin();
  // p_ at "/*": past the "*/", counting the lines inside.
  void SkipBlockComment();
  // The word at p_ (which starts one).
  std::string_view Word();
  static const uint8_t* Begin(std::string_view w) { return reinterpret_cast<const uint8_t*>(w.data()); }
  static const uint8_t* End(std::string_view w) { return Begin(w) + w.size(); }

  // ---- faults -----------------------------------------------------------

  [[noreturn]] void FailAtOffset(uint64_t offset, uint64_t line, uint64_t line_base, std::string message);
  [[noreturn]] void Fail(const uint8_t* at, std::string message);

  // ---- syntax (syntax_guess.cpp) ----------------------------------------

  // The token [at, at+len) is valid only in the syntaxes `bits`.
  void Narrow(uint8_t bits, const uint8_t* at, const uint8_t* token_end) {
    const uint8_t left = candidates_ & bits;
    if (left == candidates_) return;
    if (left == 0) NoSyntaxLeft(bits, at, token_end);
    candidates_ = left;
    narrowed_line_ = line_;
    if (left == kC && refused_hash_.line != 0) RefusedHashLine();
  }
  // The token is valid in none of the candidates: the fault that says so.
  [[noreturn]] void NoSyntaxLeft(uint8_t bits, const uint8_t* at, const uint8_t* token_end);
  // The "#" line that C does not take, met while gas was left too.
  struct RefusedHash {
    uint64_t line = 0, line_base = 0, offset = 0;
    std::string text;
  };
  [[noreturn]] void RefusedHashLine();
  // A ";" comment: the classic block marker (";", six "═" and "►", in code
  // page 437 or UTF-8) says that its values are hexadecimal; so do the
  // classic block-geometry remark lines.
  void SemicolonComment();
  // Hexadecimal values are the classic block listing's alone: in MASM a
  // comment never changes what a number means.
  bool Radix16() const {
    return options_.radix16 ||
           ((marker_seen_ || block_remark_) && (candidates_ & kClassic) && (candidates_ & ~kMasmLike) == 0);
  }

  // ---- output -----------------------------------------------------------

  void Flush();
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
  void PutZeros(uint64_t count);

  // ---- the statements of an assembler listing (decoder.cpp) --------------

  // One line of an assembler listing, up to (not past) its line feed.
  void Line();
  // After a ";" comment (at `at`) that ends in '\\': in NASM the next line
  // is comment too; where other syntaxes are left the listing means two
  // things, unless that line is blank.
  void ContinuedSemicolonComment(const uint8_t* at);
  // p_ at a "#" line: a gas comment or a C preprocessor line. C's
  // conditionals and definitions change which lines count: of them only
  // #include is read past (as C alone, at once; while gas is left, the
  // first other is refused as soon as the listing proves to be C).
  void HashLine();
  // C alone: a "#" line other than #include is refused.
  void CHashLine();
  // The line p_ is in, from its start to its line feed (or the input's
  // end), where that lies within a window from its start: every line
  // begins with a window ahead and Refill keeps its start, so the answer
  // never depends on the reads. False for a longer line.
  bool WindowLine(const uint8_t*& begin, const uint8_t*& line_end) const;
  // A line whose end is "LABEL BYTE" (WORD, DWORD) is a classic LABEL line,
  // whatever the name before it holds: the name field takes any character.
  bool RawLabelLine();
  // So is a line "NAME_map_width EQU 12" (or _map_height): the map's
  // constants are named after that same name.
  bool RawMapSizeLine();
  // A statement that begins with a word: data, a label, a LABEL line, or C.
  // `first`: the line's first; only there is a directive's name followed by
  // ':' a label ("DB:"), as NASM reads it: after a label it is the
  // directive ("foo: DB :" is refused).
  void Statement(bool first);
  // Past the map's width or height constant that begins with `w` (to its
  // line's end), narrowing to its syntaxes; false where it is none.
  bool MapSizeLine(std::string_view w);
  bool NextIsColon();
  // Whether blanks and a ':' follow at `q` (or may, past what is read).
  bool LabelFollows(const uint8_t* q) const;
  // The rest of a NASM name begun at `s`, and its ':'.
  void NasmLabel(const uint8_t* s);
  // Keeps how a line began with its directive (blanks, then the word), for
  // the lines after it.
  void RememberStart(std::string_view word, const DataDirective* d);
  // After the word LABEL (at `label`): its type and nothing else.
  bool LabelType(const uint8_t* label);
  // Blanks and gas's /* */ comments between values.
  void ValueSpace();
  bool ValuesEnd(uint8_t c) const {
    return AtEnd() || c == '\n' || c == ';' || c == '#' || (c == '/' && (p_[1] == '*' || p_[1] == '/'));
  }
  // The values of a data line, after its directive.
  void Values(const DataDirective& d, std::string_view directive);
  // What stands after a value where a "," belongs.
  [[noreturn]] void AfterValue();
  // One value of an assembler data line.
  void Value(unsigned size, std::string_view directive);
  // A quoted string or character in an assembler line; p_ at its quote.
  void String(unsigned size, std::string_view directive);

  // ---- numbers (numbers.cpp) --------------------------------------------

  // Checks one value against its item's range and writes it.
  void Emit(uint64_t magnitude, bool negative, unsigned size, const uint8_t* token, std::string_view type);
  // A number from p_ (a digit); `token` includes a sign before it.
  void Number(const uint8_t* token, unsigned size, std::string_view type, bool negative);

  // ---- the writers' own value forms (fast_path.h) ------------------------

  template <unsigned Size, unsigned Prefix, bool Suffix, bool Lines>
  const uint8_t* ShapeRun(const uint8_t* q, const uint8_t* stop, bool& after_value);
  template <unsigned Size, bool Lines>
  const uint8_t* ShapeRunOf(unsigned prefix, bool suffix, const uint8_t* q, const uint8_t* stop, bool& after_value);
  template <bool Lines>
  bool ShapeValues(unsigned size, bool radix16, const uint8_t*& q, const uint8_t* stop);
  template <bool Lines = false>
  bool FastValues(unsigned size);

  // ---- C (c_declarations.cpp) -------------------------------------------

  // Blanks, line ends, comments and preprocessor lines between C tokens.
  void CSpace();
  void CDeclarations();
  // Values outside any declaration, as the C listing without a label
  // writes them to be included in an initialiser of the reader's own. Their
  // item is what the first value's width says, as that listing writes them:
  // 0x and four digits a word, eight a double word, anything else a byte.
  void CList();
  // Where a list stands: at a value, after one, after a ",".
  enum ListAt : uint8_t { kAtValue, kAfterValue, kAfterComma };
  void CListFrom(unsigned size, ListAt at);
  void Expect(uint8_t c, const char* what);
  // The words of a declaration before its name.
  struct CType {
    std::string words;  // the type's own words, without qualifiers
    const uint8_t* at;  // where they begin
    unsigned size;      // of an item
    bool pointer;
  };
  // Reads them from `w`, the first, on to the name, which `w` ends as.
  CType CTypeWords(std::string_view& w);
  // From p_ at "[": a count or none, and the "]"; whether there was a count
  // (into `declared`).
  bool CArrayCount(uint64_t& declared);
  // A pointer's initialiser: the null pointer only, and the ";".
  void CNullPointer();
  // A scalar's initialiser: a number, and the ";".
  void CScalar();
  // One declaration, from its first word: "const unsigned char name[] =
  // { ... };" lists data; "const size_t name_len = 17;" only counts it.
  void CDeclaration(std::string_view first);
  // The values of an array up to its "}" and the ";" after it.
  void CArrayValues(unsigned size, const std::string& type, const std::string& name, bool has_count,
                    uint64_t declared);
  void CValue(unsigned size, std::string_view type);
  // 'A', '\n', '\x41', '\101': one byte.
  uint32_t CharConstant();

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
  RefusedHash refused_hash_;
};

// Whether `word` is one of the words of a C type before a declaration's name.
bool IsCTypeWord(std::string_view word);

}  // namespace terevox::decoding
