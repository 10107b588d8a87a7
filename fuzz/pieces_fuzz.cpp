// Decoding any text must not depend on how it is read: the text decoded by
// one decoder in one pass is the reference, and the same text decoded
// again must give the same bytes, or the same fault with the same place and
// message: by one decoder in short reads of sizes the fuzzer picks, and on
// two threads, read front to back or by position, either in pieces of a
// size the fuzzer picks or up to one of its lines with a piece boundary
// just before that line (the first piece ends there; what comes after the
// line cannot hide what it does there). A boundary or a read size that
// changes what comes out is a fault, however valid the text. One decode on
// threads a run: starting threads costs most of a run's time.
//
// The first bytes drive the decode, the rest is the text: the words and
// signs of listings that it names a byte each (so that the fuzzer writes
// lines a decoder takes, and then breaks them), or raw:
//   0: bit 0 hexadecimal numbers, bit 1 syntax given (bits 2-4 which),
//      bit 5 read by position, bits 6-7: 0 or 1 tokens and a boundary
//      before a line, 2 tokens in pieces of a size, 3 raw text and a
//      boundary before a line
//   1: the piece size in bytes (1 to 256)
//   2: how many short read sizes follow (0 to 7), each 1 to 256 bytes
//   3: the line a boundary is placed before (modulo the lines after the
//      first)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode.h"
#include "engine/io.h"

namespace {

using namespace terevox;

// The text front to back only, in reads whose sizes cycle through `sizes`
// (none: as large as asked).
class FrontToBack : public DecodeInput {
 public:
  FrontToBack(std::string_view text, std::string_view sizes) : text_(text), sizes_(sizes) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    const size_t cap = sizes_.empty() ? count : 1 + static_cast<uint8_t>(sizes_[next_++ % sizes_.size()]);
    return text_.Read(out, count < cap ? count : cap);
  }

 private:
  MemoryDecodeInput text_;
  std::string_view sizes_;
  size_t next_ = 0;
};

// What a byte of the text names in the token form: whole data lines of
// every syntax's listings, and pieces of lines, good and bad.
constexpr std::string_view kTokens[] = {
    " DB 1,2\n", "   DB 001h,0FFh\r\n", "\tdb 0x01,'a'\n", " dw 1234h\n", " DD 0\n", "x LABEL BYTE\r\n",
    "data:\n", "\t.byte 1,2\n", "\t.word $1234\n", "  0x01, 0x02,\n", "const unsigned char a[] = {1, 2};\n",
    " DB ", " DW ", " DD ", " db ", " dw ", " dd ", "DB ", "\tdb ", " .byte ", " .word ", " .long ", " .2byte ",
    " ", "  ", "\t", "\n", "\n", "\r\n", ":", ",", ",", "0", "1", "7", "255", "256", "300", "65535", "0FFh",
    "0ffh", "0x1F", "$1F", "%101", "0b1", "010", "'A'", "'AB'", "\"x\"", "''", "-", "foo", "foo:", "DB", "dw",
    "LABEL", " BYTE", " WORD", " equ 5", " = 4", "; c", ";\xCD\xCD\xCD\xCD\xCD\xCD\x10", "# c", "/* c */", "/*",
    "*/", "// c", "\\", "{", "}", ";", "const unsigned char a[] = {", "const uint16_t w[2] = {", "};", "#include <x>",
    "#if 0", "frob", "dup", "(", ")", "+", "a_map_width", "u", "\xEF\xBB\xBF", "\xE2\x96\xBA", "\x01", "\0"};

std::string FromTokens(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += kTokens[static_cast<uint8_t>(c) % std::size(kTokens)];
  return text;
}

struct Decoded {
  DecodeResult result;
  std::string bytes;
};

Decoded Decode(DecodeInput& in, const DecodeOptions& options, const DecodeWork& work) {
  Decoded d;
  StringOutput out(d.bytes);
  d.result = DecodeListing(in, out, options, work);
  return d;
}

std::string Describe(const Decoded& d) {
  if (!d.result.ok())
    return "fault at " + std::to_string(d.result.line) + ":" + std::to_string(d.result.column) + ": " +
           d.result.message;
  return std::to_string(d.bytes.size()) + " bytes, syntaxes " + std::to_string(d.result.syntaxes);
}

void Compare(const char* how, std::string_view text, const Decoded& whole, const Decoded& other) {
  const DecodeResult &a = whole.result, &b = other.result;
  const bool same = a.ok() == b.ok() && a.fault == b.fault && a.line == b.line && a.column == b.column &&
                    a.message == b.message && (!a.ok() || (whole.bytes == other.bytes && a.syntaxes == b.syntaxes));
  if (same) return;
  std::fprintf(stderr, "%s decoded otherwise\n  in one pass: %s\n  %s: %s\n  text starts: %.300s\n", how,
               Describe(whole).c_str(), how, Describe(other).c_str(), std::string(text).c_str());
  abort();
}

// The starts of the lines after the first, at most 256.
std::vector<size_t> LineStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t at = text.find('\n'); at != std::string_view::npos && at + 1 < text.size() && starts.size() < 256;
       at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pos = 0;
  auto byte = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
  const uint8_t flags = byte();
  const size_t piece = 1 + size_t{byte()};
  const size_t read_count = byte() % 8;
  const size_t first_boundary = byte();
  const std::string_view sizes(reinterpret_cast<const char*>(data) + pos, std::min(read_count, size - pos));
  pos += sizes.size();
  const std::string_view rest(reinterpret_cast<const char*>(data) + pos, size - pos);
  const unsigned way = flags >> 6;
  const std::string tokens = way != 3 ? FromTokens(rest) : std::string();
  const std::string_view text = way != 3 ? std::string_view(tokens) : rest;

  DecodeOptions options;
  options.radix16 = (flags & 1) != 0;
  options.syntax_given = (flags & 2) != 0;
  options.syntax = static_cast<Syntax>((flags >> 2 & 7) % kSyntaxCount);

  FrontToBack one_pass(text, {});
  const Decoded whole = Decode(one_pass, options, {0, 1});

  FrontToBack short_reads(text, sizes);
  Compare("in short reads", text, whole, Decode(short_reads, options, {0, 1}));

  // The text, or the part of it up to the line a boundary is placed before.
  std::string_view part = text;
  Decoded part_whole;
  DecodeWork work;
  work.threads = 2;
  work.chunk_bytes = piece;
  const std::vector<size_t> starts = LineStarts(text);
  if (way != 2 && !starts.empty()) {
    const size_t start = starts[first_boundary % starts.size()];
    const size_t line_end = text.find('\n', start);
    part = text.substr(0, line_end == std::string_view::npos ? text.size() : line_end + 1);
    FrontToBack part_in(part, {});
    part_whole = Decode(part_in, options, {0, 1});
    work.chunk_bytes = start;
  }
  const Decoded& reference = part.size() == text.size() ? whole : part_whole;
  if (flags & 0x20) {
    MemoryDecodeInput in(part);
    Compare("on threads, read by position", part, reference, Decode(in, options, work));
  } else {
    FrontToBack in(part, sizes);
    Compare("on threads, read front to back", part, reference, Decode(in, options, work));
  }
  return 0;
}
