// One statement grammar wherever the pieces of a large listing begin: every
// kind of bad line gives the same message alone, after lines that begin
// alike, as the first line of a small piece, and at the start, in the
// middle, at the first piece's end and at the end of a large listing.
#include <gtest/gtest.h>

#include <string>

#include "decode/decode.h"
#include "engine/io.h"

namespace terevox {
namespace {

std::string Error(const std::string& listing, DecodeWork work, bool positional, std::string* bytes = nullptr) {
  std::string out;
  StringOutput to(out);
  MemoryDecodeInput memory(listing);
  // Front to back: the reader's rounds; positional: the threads' window.
  class FrontToBack : public DecodeInput {
   public:
    explicit FrontToBack(DecodeInput& in) : in_(in) {}
    ssize_t Read(uint8_t* o, size_t count) override { return in_.Read(o, count); }

   private:
    DecodeInput& in_;
  } sequential(memory);
  DecodeInput& in = positional ? static_cast<DecodeInput&>(memory) : sequential;
  const DecodeResult r = DecodeListing(in, to, DecodeOptions{}, work);
  if (bytes != nullptr) *bytes = out;
  if (!r.fault) return r.ok() ? "" : "file error";
  return std::to_string(r.line) + ":" + std::to_string(r.column) + ": " + r.message;
}

struct BadLine {
  const char* line;
  const char* error;  // column: message
};

// Each after lines that begin " DB", as the classic listing's do.
const BadLine kBadLines[] = {
    {" DB 300", "5: value 300 does not fit in DB"},
    {" DB 1,", "6: expected a value after ','"},
    {" DB ,1", "5: expected a value"},
    {" DB 1 2", "7: expected ',' between values"},
    {" DB 1+2", "6: expressions are not data: '+'"},
    {" DB (1)", "5: expressions are not data: '('"},
    {" DB 5 dup (0)", "7: 'dup' is not data: list every value"},
    {" DB foo", "5: 'foo' is not a value: symbols and expressions are not data"},
    {" DB 12xy", "5: '12xy' is not a number"},
    {" DB $", "5: '$' is not data"},
    {" DB 'A", "5: unterminated string"},
    {" DB 1\x01", "6: unexpected byte 0x01"},
    {" DB 1}", "6: unexpected character '}'"},
    {" DB : frob", "7: unknown directive 'frob'"},
    {"foo: DB 300", "9: value 300 does not fit in DB"},
    {"foo: DB :", "9: unexpected character ':'"},
    {" DW 'AB'", "5: string in DW (only byte lines take strings)"},
    {" DW 65536", "5: value 65536 does not fit in DW"},
    {" DD 0x10", "5: mixed syntaxes: '0x10' is nasm, gas or c, but line 1 is classic or masm"},
    {" frob 1", "2: unknown directive 'frob'"},
    {" x equ 5", "4: 'equ' is not data"},
    {" org 100h", "2: 'org' is not data"},
    {" %define x", "2: '%define' is not data"},
    {" DQ 1", "2: 'DQ' is not data"},
    {" = 1", "2: unexpected character '='"},
    {" .byte 1", "2: mixed syntaxes: '.byte' is gas or ca65, but line 1 is classic or masm"},
    {" #x", "2: mixed syntaxes: '#' is gas or c, but line 1 is classic or masm"},
    {" ~", "2: unexpected character '~'"},
    {" int x", "2: unknown directive 'int'"},
    {" DB 99999999999999999999999999999999999999999999999", "5: value 9999999999999999999999999999999999999999\xE2\x80\xA6 does not fit in DB"},
};

// Each after the lines of a C array.
const BadLine kBadCLines[] = {
    {"  300,", "3: value 300 does not fit in unsigned char"},
    {"  1 2,", "5: expected ',' between values"},
    {"  x,", "3: 'x' is not a value: symbols and expressions are not data"},
    {"#if 0", "1: '#if' is not data"},
    {"  1,,", "5: expected a value"},
    {"  'AB',", "3: character constant 'AB' holds more than one byte"},
    {"}; DB 1", "4: unknown type 'DB'"},
};

constexpr char kHead[] = "x LABEL BYTE\r\n";
constexpr char kLine[] = " DB 001h,002h,003h\r\n";
constexpr char kCHead[] = "const unsigned char a[] = {\n";
constexpr char kCLine[] = "  1,2,3,\n";

std::string Lines(const char* line, size_t count) {
  std::string s;
  for (size_t k = 0; k < count; ++k) s += line;
  return s;
}

// The bad line after `before` data lines and before `after` others: the
// message, and where it is expected.
void Check(const char* head, const char* data, const char* tail, const BadLine& b, size_t before, size_t after,
           const std::vector<DecodeWork>& works) {
  const std::string listing = head + Lines(data, before) + b.line + "\n" + Lines(data, after) + tail;
  const std::string expected = std::to_string(before + 2) + ":" + b.error;
  for (const DecodeWork& work : works)
    for (bool positional : {false, true})
      EXPECT_EQ(Error(listing, work, positional), expected)
          << before << " lines before, " << after << " after, chunk " << work.chunk_bytes << ", "
          << (positional ? "positional" : "front to back");
}

// Lines enough that the bad one begins the second piece of the positional
// window: the first piece ends at the first line start at or after 64 KiB.
size_t LinesToFirstPieceEnd(const char* head, const char* data) {
  size_t lines = 0;
  for (size_t size = std::string(head).size(); size < (size_t{64} << 10); size += std::string(data).size()) ++lines;
  return lines;
}

void CheckEverywhere(const char* head, const char* data, const char* tail, const BadLine& b) {
  SCOPED_TRACE(b.line);
  // Small: alone, and after a few lines, in pieces of about a line.
  const std::vector<DecodeWork> small = {{0, 1}, {8, 3}, {5, 2}, {40, 2}};
  for (size_t before = 0; before < 4; ++before) Check(head, data, tail, b, before, 2, small);
  // Large (about 1.2 MiB): pieces of 32 KiB after the first of 64 KiB.
  const std::vector<DecodeWork> large = {{0, 1}, {size_t{1} << 20, 4}, {size_t{256} << 10, 3}};
  const size_t lines = 60000, edge = LinesToFirstPieceEnd(head, data);
  for (size_t before : {size_t{0}, edge - 1, edge, lines / 2, lines}) Check(head, data, tail, b, before, lines - before, large);
}

TEST(DecodePieces, ABadLineSaysTheSameWhereverItFalls) {
  for (const BadLine& b : kBadLines) CheckEverywhere(kHead, kLine, "", b);
  for (const BadLine& b : kBadCLines) CheckEverywhere(kCHead, kCLine, "};\n", b);
}

// A line that begins as the data lines before it but goes on with ':' is a
// label named like the directive (as NASM takes " DB :") wherever it falls,
// not values.
TEST(DecodePieces, ALabelNamedLikeTheDirectiveWhereverItFalls) {
  for (size_t before : {size_t{0}, size_t{1}, size_t{3}, LinesToFirstPieceEnd(kHead, kLine), size_t{30000}}) {
    const std::string listing = kHead + Lines(kLine, before) + " DB :\r\n" + Lines(kLine, 2);
    for (const DecodeWork work : {DecodeWork{0, 1}, DecodeWork{8, 3}, DecodeWork{size_t{1} << 20, 4}}) {
      for (bool positional : {false, true}) {
        std::string bytes;
        EXPECT_EQ(Error(listing, work, positional, &bytes), "") << before;
        EXPECT_EQ(bytes.size(), (before + 2) * 3) << before;
      }
    }
  }
}

// A C listing that ends within an array or a list of values says so
// however its pieces end, also where the last one ends with a round read
// front to back (it took the values to go on in the next).
TEST(DecodePieces, AListingThatEndsWithinCValuesWhereverThePiecesEnd) {
  for (const std::string& listing : {std::string("  0x01, 0x02,\n  0x01, 0x02,\n") + kCHead,
                                    std::string(kCHead) + "  1,2,3,\n  4,5,6,\n", std::string("  1,\n  2,\n")}) {
    SCOPED_TRACE(listing);
    std::string whole_bytes;
    const std::string whole = Error(listing, {0, 1}, false, &whole_bytes);
    for (size_t chunk = 1; chunk <= listing.size() + 1; ++chunk)
      for (bool positional : {false, true}) {
        std::string bytes;
        EXPECT_EQ(Error(listing, {chunk, 2}, positional, &bytes), whole) << chunk << (positional ? " positional" : "");
        if (whole.empty()) {
          EXPECT_EQ(bytes, whole_bytes) << chunk;
        }
      }
  }
}

}  // namespace
}  // namespace terevox
