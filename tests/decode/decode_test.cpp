// Listings back to bytes: hand-written listings in every syntax with their
// bytes, bad listings with their messages, the round trip through the
// listing writer, and reading through buffer boundaries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "decode/decode.h"
#include "engine/files.h"
#include "engine/listing.h"
#include "support/listed_bytes.h"

namespace terevox {
namespace {

using testing_support::ListedBytes;

// Turns pairs of hexadecimal digits into bytes, with blanks allowed between pairs. The digits must
// come in pairs: the pointer moves two characters at a time, and a lone last digit would carry it
// past the terminating zero.
std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return out;
}

// Hands out the listing at most `piece` bytes at a time, as a pipe may.
class PieceInput : public DecodeInput {
 public:
  // Keeps a view and not a copy, so the listing has to outlive the input object.
  PieceInput(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    // Gives 0 once the view is used up, which a reader takes as the end of the input. A piece of 0
    // would end at once, which leaves Decode free to use 0 for reading straight from memory.
    const size_t n = std::min({count, piece_, bytes_.size()});
    std::memcpy(out, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::string_view bytes_;
  size_t piece_;
};

// What a test run of the decoder gave: its result and the bytes it put out, also those written
// before a fault.
struct Decoded {
  DecodeResult result;
  std::string bytes;
  // "line:column: message", or "" when the listing decoded.
  std::string Error() const {
    // Looks at faults in the listing alone; a file that could not be read or written shows in
    // result.file instead.
    if (!result.fault) return "";
    return std::to_string(result.line) + ":" + std::to_string(result.column) + ": " + result.message;
  }
};

// The whole of the file `fd`.
std::string FileBytes(int fd) {
  // pread with an offset of its own reads from the start wherever the decoder left the
  // descriptor's position. A read error ends the loop like the end of the file does, and the short
  // result then fails the caller's comparison.
  std::string bytes;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, buf, sizeof buf, at);
    if (got <= 0) return bytes;
    bytes.append(buf, static_cast<size_t>(got));
    at += got;
  }
}

// `mapped`: into a fresh file in memory through its mapped windows (the
// threads put the pieces of a positional listing in place themselves).
Decoded Decode(const std::string& listing, const char* syntax = "", bool radix16 = false, size_t piece = 0,
               DecodeWork work = {}, bool mapped = false) {
  DecodeOptions o;
  // An empty name leaves the syntax for the decoder to recognise. An unknown name fails the test
  // but goes on without a given syntax, so that no null pointer is followed.
  if (*syntax != '\0') {
    const SyntaxInfo* info = FindSyntax(syntax);
    EXPECT_NE(info, nullptr) << syntax;
    o.syntax_given = info != nullptr;
    if (info != nullptr) o.syntax = info->syntax;
  }
  o.radix16 = radix16;
  Decoded d;
  // The memory file has no name on disk and goes away when this closes it on return. Without
  // `mapped` the descriptor is -1, and the FdOutput built on it below is not used.
  const UniqueFd file(mapped ? memfd_create("decoded", MFD_CLOEXEC) : -1);
  if (mapped) {
    EXPECT_GE(file.get(), 0);
    // The mapped windows and the ordinary output have to name the same file, since the decoded
    // bytes are read back from that one.
    work.mapped_fd = file.get();
    work.map_sparse = true;
  }
  StringOutput to_string(d.bytes);
  FdOutput to_file(file.get());
  // The two outputs are different classes, so the conditional needs one side cast to the common
  // base before it can choose between them.
  ListingOutput& out = mapped ? static_cast<ListingOutput&>(to_file) : to_string;
  // The memory input lets several threads read at positions of their own; PieceInput can be read
  // from front to back only.
  if (piece == 0) {
    MemoryDecodeInput in(listing);
    d.result = DecodeListing(in, out, o, work);
  } else {
    PieceInput in(listing, piece);
    d.result = DecodeListing(in, out, o, work);
  }
  // In the mapped case the string output saw nothing, so the bytes are collected from the file
  // once decoding is over.
  if (mapped) d.bytes = FileBytes(file.get());
  return d;
}

// Bit k stands for the syntax numbered k. The names come out in that numbering's order, separated
// by blanks, and the tables below must list them in the same order to compare equal: bits 0 and 1
// give "classic masm".
std::string SyntaxNames(uint8_t bits) {
  std::string s;
  for (int k = 0; k < kSyntaxCount; ++k)
    if (bits & (1 << k)) s += std::string(s.empty() ? "" : " ") + SyntaxOf(static_cast<Syntax>(k)).name;
  return s;
}

// One listing that must decode. When `syntax` is left empty, `syntaxes` is what the decoder worked
// out by itself, and a form that one assembler does not accept takes that name off the list.
struct GoodCase {
  const char* what;
  std::string listing;
  const char* bytes;     // hexadecimal
  const char* syntaxes;  // what the listing was recognised as
  const char* syntax = "";
  bool radix16 = false;
};

// Some literals are split, as in "\xBF" "db 1", because a hexadecimal escape in C++ takes in all
// hexadecimal digits after it and would swallow the d and the b. Expected bytes are in memory
// order, so the word 01234h is written as 34 12. With radix16 the value 1b is 1Bh, while the
// suffixes y and t still mean binary and decimal: 11y is 3 and 20t is 14h.
const GoodCase kGood[] = {
    // The classic listing's own forms.
    {"classic bytes", "   DB 000h,001h,0ffh,00ah\r\n", "00 01 ff 0a", "classic masm nasm"},
    {"classic words", "   DW 01234h,0ffffh\r\n", "34 12 ff ff", "classic masm nasm"},
    {"classic dwords", "     DD 012345678h,000000001h\r\n", "78 56 34 12 01 00 00 00", "classic masm nasm"},
    {"lines that begin alike, values of other shapes",
     "     DD 012345678h\r\n     DD 0abh,012345678h\r\n     DD  000000001h\n     DD 0fedcba98h ; x\r\n"
     "     DD 000000002h",
     "78 56 34 12 ab 00 00 00 78 56 34 12 01 00 00 00 98 ba dc fe 02 00 00 00", "classic masm nasm"},
    {"classic frame, label and end line",
     ";=====\r\n; converted using Terevox, version Dec 15 1997\r\n; \xFE inputfile.......: X.BIN\r\n;===== \r\n\r\n"
     "logo LABEL BYTE\r\n   DB 001h,002h\r\n\r\n;=====\xFA" "end\xFA" "of\xFA" "file\xFA=====",
     "01 02", "classic masm"},
    {"classic block rows are hexadecimal after the marker",
     ";=====\r\n\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10\r\n DB 000,00a,0ff,010\r\n DB 00b,01d,0b1\r\n;=====",
     "00 0a ff 10 0b 1d b1", "classic masm"},
    {"block marker in UTF-8", ";\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x96\xBA\n DB 010,00b\n",
     "10 0b", "classic masm"},
    {"block row of width 0", ";\xCD\xCD\xCD\xCD\xCD\xCD\x10\r\n DB \r\n DB 001", "01", "classic masm"},
    {"block-geometry remark makes a MASM listing hexadecimal",
     "; \xFE blocksize[x/y]..: 0002/0001\r\nx LABEL BYTE\r\n DB 010,011", "10 11", "classic masm"},
    // Hexadecimal values are the classic block listing's alone; a comment
    // line changes nothing in MASM, and a box-drawing comment is no marker.
    {"masm block remark leaves numbers decimal", "; \xFE blocksize[x/y]..: 0002/0001\r\n DB 10,-17\r\n", "0a ef",
     "masm", "masm"},
    {"masm: the block marker too", ";\xCD\xCD\xCD\xCD\xCD\xCD\x10\r\n DB 10\r\n", "0a", "masm", "masm"},
    {"classic given: the block remark makes them hexadecimal", "; \xFE blocksize[x/y]..: 0002/0001\r\n DB 10,-17\r\n",
     "10 e9", "classic", "classic"},
    {"nasm opening with a box-drawing comment",
     ";\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90 sprite data\ndb 10, 0x20\n",
     "0a 20", "nasm"},
    // A comment line that ends in a backslash goes on in the next line, as
    // NASM and C join them.
    {"nasm comment continued", "; c \\\n db 1\n db 2 ; d \\\r\n db 3\n db 4", "02 04", "nasm", "nasm"},
    {"nasm: a blank after the backslash continues nothing", "; c \\ \n db 1", "01", "nasm", "nasm"},
    {"a comment continued onto a blank line", "; c \\\n\n db 2", "02", "classic masm nasm"},
    {"c line comment continued", "// c \\\n1,2,\n3", "03", "c"},
    {"c: blanks after the backslash, as gcc takes them", "const unsigned char a[] = {1, // x \\ \n 2,\n 3};", "01 03",
     "c"},
    {"c #include continued", "#include <a.h> \\\n 1,2\n3", "03", "c", "c"},
    {"a line that begins as the data line before, then ':'", " DB 1\n DB :\n DB 2", "01 02", "classic masm nasm"},
    // A named data line between lines that begin alike: the dwords after it
    // are no values of its bytes (room after them for the fast path).
    {"a named data line between lines that begin alike",
     " DD 012h\nfoo DB 001h,0FFh\n DD 012h\n DD 034h\n; a comment line that leaves the fast path its room .........\n",
     "12 00 00 00 01 ff 12 00 00 00 34 00 00 00", "classic masm nasm"},
    {"label of any characters", "my l\xFE;bel LABEL WORD\r\n DW 1", "01 00", "classic masm"},
    {"empty label", " LABEL DWORD\r\n DD 1", "01 00 00 00", "classic masm"},
    // The map's constants are named after such a label too.
    {"map constants of a label of any characters",
     "$t b;l_map_width EQU 2\r\n$t b;l_map_height EQU 1\r\n$t b;l_map LABEL BYTE\r\n DB 000h,001h", "00 01",
     "classic masm"},
    // Values as people type them.
    {"upper-case hex and directives", "DB 0FFh,0ABH\ndb 0c8h", "ff ab c8", "classic masm nasm"},
    {"decimal and negative", "DB 255,-1,-128,0\nDW -1,65535\nDD -2147483648,4294967295",
     "ff ff 80 00 ff ff ff ff 00 00 00 80 ff ff ff ff", "classic masm nasm"},
    {"binary suffix", "DB 10101010b,1B", "aa 01", "classic masm nasm"},
    {"octal and decimal suffixes", "DB 17o,17q,10d", "0f 0f 0a", "classic masm nasm"},
    {"h suffix beats binary digits", "DB 0b1h,1bh", "b1 1b", "classic masm nasm"},
    {"blanks and tabs around commas", "\tDB\t1 , 2 ,3\t; three", "01 02 03", "classic masm nasm"},
    {"named data line", "logo DB 1,2\nlogo2 dw 3", "01 02 03 00", "classic masm nasm"},
    {"strings in DB", "DB 'AB',\"CD\",0,';'", "41 42 43 44 00 3b", "classic masm nasm"},
    {"doubled quote", "DB 'it''s'", "69 74 27 73", "classic masm"},
    {"code page 437 in a string", "DB '\xFE\x10'", "fe 10", "classic masm nasm"},
    {"one character in DW and DD", "DW 'A'\nDD \"B\"", "41 00 42 00 00 00", "classic masm nasm"},
    {"empty string in DB lists nothing", "DB '',1", "01", "classic masm nasm"},
    {"radix 16 option: b and d are digits", "db 10,0b1,1b,1d,11y,20t", "10 b1 1b 1d 03 14", "classic masm", "", true},
    {"no line end at the end, CR LF and LF mixed, Ctrl+Z", "DB 1\r\nDB 2\nDB 3\x1A", "01 02 03", "classic masm nasm"},
    {"byte order mark", "\xEF\xBB\xBF" "db 1", "01", "classic masm nasm"},
    {"empty listing", "", "", "classic masm nasm gas ca65 c"},
    // nasm
    {"nasm", "; x\nlogo:\n  db 0x00,0xff,0XAB\n  dw 0x1234\n  dd 0x12345678\nend: db $0ff, 0b101",
     "00 ff ab 34 12 78 56 34 12 ff 05", "nasm"},
    {"nasm names with # and ~", "a#b:\n  db 1\nc~d :\n  db 2", "01 02", "nasm"},
    {"nasm label and data on one line", "logo: db 1 ; c", "01", "classic masm nasm"},
    {"labels named like directives", "dw:\n  db 1\ndb : dw 2", "01 02 00", "classic masm nasm"},
    {"gas label named like a directive", "dd:\n  .byte 1", "01", "gas", "gas"},
    {"gas label named like a C type", "const:\n  .byte 1\nint :", "01", "gas ca65"},
    // gas
    {"gas", "# x\nlogo:\n  .byte 0x00, 0xff, 010\n  .2byte 0x1234\n  .4byte 0x12345678\n  .word 1\n  .long 2",
     "00 ff 08 34 12 78 56 34 12 01 00 02 00 00 00", "gas"},
    {"gas block comment over lines", "/* a\n * b */ .byte 1 /* c */, 2\n.short 3", "01 02 03 00", "gas"},
    // ca65
    {"ca65", "; x\nlogo:\n  .byte $00, $ff, %1010, 010\n  .word $1234\n  .dword $12345678",
     "00 ff 0a 0a 34 12 78 56 34 12", "ca65"},
    {"ca65 strings", ".byte \"AB\", 'C'", "41 42 43", "ca65"},
    // C
    {"c array with its length",
     "/* converted */\n#include <stdint.h>\n#include <stddef.h>\nconst unsigned char logo[] = {\n"
     "  0x00, 0xff, 255, 'A', '\\n', 010, 0b11, -1,\n};\nconst size_t logo_len = 8;\n",
     "00 ff ff 41 0a 08 03 ff", "c"},
    {"c word and dword arrays", "const uint16_t w[] = { 0x1234, 1u };\nstatic const uint32_t d[] = {0x12345678UL};",
     "34 12 01 00 78 56 34 12", "c"},
    {"c escapes and comments", "// x\nunsigned char e[] = {'\\x41', '\\101', '\\\\', '\\'', '\\0' /* z */};",
     "41 41 5c 27 00", "c"},
    {"c declared size fills with zeros", "unsigned char a[4] = {1,2};\nchar b[0x2] = {3, 4};", "01 02 00 00 03 04",
     "c"},
    {"c scalar is not data", "unsigned int logo_len = 3;\nunsigned char logo[] = {}; ", "", "c"},
    {"c listing of no data: a null pointer", "const unsigned char *const e = NULL;\nconst size_t e_len = 0;\n"
     "static const uint16_t * f = 0;", "", "c"},
    {"c given", "const unsigned char x[] = {1};", "01", "c", "c"},
    {"c values without a declaration", "/* x */\n  0x01,0x02,\n  0x03,\n", "01 02 03", "c"},
    {"c word values without a declaration", "/* x */\n  0x1234,0x0001,\n  2", "34 12 01 00 02 00", "c"},
};

TEST(Decode, GoodListingsGiveTheirBytes) {
  for (const GoodCase& g : kGood) {
    SCOPED_TRACE(g.what);
    // This first run, with default work and straight from memory, is held against the table; the
    // runs below are held against it, so a difference there points to the reading or threading and
    // not to the table.
    const Decoded d = Decode(g.listing, g.syntax, g.radix16);
    EXPECT_TRUE(d.result.ok()) << d.Error();
    EXPECT_EQ(d.bytes, Hex(g.bytes));
    EXPECT_EQ(SyntaxNames(d.result.syntaxes), g.syntaxes);
    // The same through the smallest pieces a reader can give, and in
    // chunks of a few lines on several threads, read front to back (piece
    // 1) and by the threads at their own positions (piece 0).
    for (size_t piece : {size_t{1}, size_t{0}}) {
      // The first number is the size of a chunk and the second the number of threads. Sizes this
      // small put cuts between and around the few lines of a case, where the state carried from
      // one chunk to the next matters, such as an open comment or the kind of row.
      for (const DecodeWork work : {DecodeWork{0, 1}, DecodeWork{8, 3}, DecodeWork{40, 2}}) {
        // Two ways of reading, three divisions of work and two outputs make twelve more runs of a
        // listing.
        for (bool mapped : {false, true}) {
          const Decoded p = Decode(g.listing, g.syntax, g.radix16, piece, work, mapped);
          EXPECT_EQ(p.bytes, d.bytes);
          EXPECT_EQ(p.result.syntaxes, d.result.syntaxes);
        }
      }
    }
  }
}

// One listing that must be refused, with the place and the words of the message.
struct BadCase {
  std::string listing;
  std::string error;  // line:column: message
  const char* syntax = "";
};

// Lines and columns count from 1, and a tab is one column: in "\tDB 1,2,256" the value 256 stands
// at column 9. A missing value after a comma is reported at the comma. Messages shorten a very
// long value to its first 40 characters and an ellipsis, so the 1 with 4000 zeros shows as 1 and
// 39 zeros.
const BadCase kBad[] = {
    {"DB 300", "1:4: value 300 does not fit in DB"},
    {"   dw 65536", "1:7: value 65536 does not fit in dw"},
    {"DD 4294967296", "1:4: value 4294967296 does not fit in DD"},
    {"DB -129", "1:4: value -129 does not fit in DB"},
    {"DB 0100h", "1:4: value 0100h does not fit in DB"},
    {"DB 99999999999999999999999999", "1:4: value 99999999999999999999999999 does not fit in DB"},
    {"\tDB 1,2,256", "1:9: value 256 does not fit in DB"},
    {"DB 5 dup (0)", "1:6: 'dup' is not data: list every value"},
    {"DB 1+2", "1:5: expressions are not data: '+'"},
    {"DB (1)", "1:4: expressions are not data: '('"},
    {"x equ 5", "1:3: 'equ' is not data"},
    // A LABEL line or map constant longer than the decoder's window is none,
    // whatever the reads have brought in of it.
    {std::string(5000, '$') + " LABEL BYTE", "1:1: unexpected character '$'"},
    {"$" + std::string(5000, 'a') + "_map_width EQU 2", "1:1: unexpected character '$'"},
    // Of constants only the tile map's width and height, as the listing writes them.
    {"a_map_widths equ 5", "1:14: 'equ' is not data"},
    {"_map_width equ 5", "1:12: 'equ' is not data"},
    {"a_map_width equ 5+1", "1:13: 'equ' is not data"},
    {"a_map_height = 4 ; four", "1:14: '=' is not data"},
    {".set a_map_width, w", "1:1: '.set' is not data"},
    {"enum { a_map_width = 4, b };", "1:1: unknown directive 'enum'"},
    {"  org 100h", "1:3: 'org' is not data"},
    {"%macro m 1", "1:1: '%macro' is not data"},
    {"times 4 db 0", "1:1: 'times' is not data"},
    {"frob 1,2", "1:1: unknown directive 'frob'"},
    {"a#b 1", "1:1: unknown directive 'a#b'"},
    {"DQ 1", "1:1: 'DQ' is not data"},
    {"DW 'AB'", "1:4: string in DW (only byte lines take strings)"},
    {"DD ''", "1:4: empty string in DD (only byte lines take strings)"},
    {"DB 'AB", "1:4: unterminated string"},
    {"DB 'A\nDB 1", "1:4: unterminated string"},
    {"DB 1,\r\n", "1:5: expected a value after ','"},
    {"DB ,1", "1:4: expected a value"},
    {"DB 1 2", "1:6: expected ',' between values"},
    {"DB foo", "1:4: 'foo' is not a value: symbols and expressions are not data"},
    {"DB 12xy", "1:4: '12xy' is not a number"},
    {"DB $", "1:4: '$' is not data"},
    {"DB 1\x01", "1:5: unexpected byte 0x01"},
    {"~", "1:1: unexpected character '~'"},
    {"; ok\n\n   DB 1\n  DB 2,\"x\",300 ; no", "4:12: value 300 does not fit in DB"},
    {"/* open", "1:1: unterminated comment"},
    // Faults a few lines into a run of lines that begin alike.
    {"     DD 012345678h\r\n     DD 0abcdef01h,0ffffffffh\r\n     DD 011111111h,0zzh\r\n",
     "3:20: '0zzh' is not a number"},
    {"   .4byte 0x12345678,0x00000001\n   .4byte 0x12345678\n   .4byte 0x123456789\n",
     "3:11: value 0x123456789 does not fit in .4byte"},
    {"   DB 001h\n   DB 002h,003h\n   DB 004h,1x\n", "3:12: '1x' is not a number"},
    {"/* a\nb */ .byte 1,\n", "2:13: expected a value after ','"},
    // Mixed and given syntaxes.
    {"DB 0ffh\n.byte 1", "2:1: mixed syntaxes: '.byte' is gas or ca65, but line 1 is classic, masm or nasm"},
    {"x LABEL BYTE\nDB 0x10", "2:4: mixed syntaxes: '0x10' is nasm, gas or c, but line 1 is classic or masm"},
    {"# gas\n.byte $10", "2:7: mixed syntaxes: '$10' is nasm or ca65, but line 2 is gas"},
    {"; x\n.byte 1 # y", "2:9: mixed syntaxes: '#' is gas or c, but line 2 is ca65"},
    {".byte 010", "1:7: '010' is 10 in ca65 but 8 in gas: give --syntax"},
    {"db 0x10", "1:4: '0x10' is not classic syntax", "classic"},
    {".byte 0ffh", "1:7: '0ffh' is not gas syntax", "gas"},
    {"DB 1", "1:1: 'DB' is not gas syntax", "gas"},
    {"foo .byte 1", "1:5: expected ':' after the label"},
    // C
    {"const unsigned char a[2] = {1,2,3};", "1:33: too many values for 'a[2]'"},
    {"const unsigned char a[] = {\n  1,\n  300 };", "3:3: value 300 does not fit in unsigned char"},
    {"const uint16_t a[] = {65536};", "1:23: value 65536 does not fit in uint16_t"},
    {"const unsigned char a[] = {1 2};", "1:30: expected ',' between values"},
    {"const unsigned char a[] = {x};", "1:28: 'x' is not a value: symbols and expressions are not data"},
    {"const unsigned char a[] = {1+2};", "1:29: expressions are not data: '+'"},
    {"const unsigned char a[] = {1,2}", "1:32: expected ';'"},
    {"const unsigned char a[] = {1,2", "1:31: expected '}'"},
    {"const unsigned char a[] = {1,2,", "1:32: expected a value"},
    {"const unsigned char a[] = {0ffh};", "1:28: '0ffh' is not c syntax", "c"},
    {"const char a[] = \"AB\";", "1:18: string initialisers are not data here: list the values in { }"},
    {"const unsigned char a[];", "1:21: 'a' has no initialiser"},
    {"const unsigned char *const t[] = {a, b};", "1:28: 't' is a table of addresses: not data"},
    {"const unsigned char *p = a;", "1:26: an address is not data"},
    {"const size_t a[] = {1};", "1:7: 'size_t' items are not bytes, words or double words"},
    {"const unsigned char a[] = {'AB'};", "1:28: character constant 'AB' holds more than one byte"},
    {"const unsigned char a[] = {'\\q'};", "1:28: bad escape in '\\q'"},
    {"typedef int t;", "1:1: unknown type 'typedef'", "c"},
    {"/* x */ 0x1234,0x12345", "1:16: value 0x12345 does not fit in uint16_t"},
    {"const unsigned char a[] = {1};\nDB 1", "2:1: unknown type 'DB'"},
    // C's preprocessor lines choose and define what is compiled: only
    // #include is read past.
    {"#if 0\nconst unsigned char a[] = {1};\n#endif", "1:1: '#if' is not data"},
    {"/* x */\n#ifdef X\n 0x01,\n#endif", "2:1: '#ifdef' is not data"},
    {"#define N 2\n\nconst unsigned char a[N] = {1};", "1:1: '#define' is not data"},
    {"const unsigned char a[] = {\n#else\n 1};", "2:1: '#else' is not data", "c"},
    {"# 1 \"x.c\"\nunsigned char a[] = {1};", "1:1: '# 1' is not data"},
    {"; c \\\n db 1", "1:1: a comment that ends in '\\' goes on in the next line in nasm, but not in classic, masm or "
     "ca65: give --syntax"},
    {"DB 1" + std::string(4000, '0'), "1:4: value 1" + std::string(39, '0') + "\xE2\x80\xA6 does not fit in DB"},
    // A token longer than the decoder's window is too long however much of
    // it the reads brought in.
    {"DB 1" + std::string(5000, '0'), "1:4: number too long"},
    {"DB 1" + std::string(20000, '0'), "1:4: number too long"},
    {" " + std::string(20000, 'w') + ": DB 1", "1:2: word too long"},
    {"DB " + std::string(20000, 'w'), "1:4: word too long"},
    // After a label a directive's name is the directive, as NASM reads it.
    {"foo: DB :", "1:9: unexpected character ':'"},
    {"a: db: db 1", "1:6: unexpected character ':'"},
};

TEST(Decode, BadListingsSayWhereAndWhy) {
  for (const BadCase& b : kBad) {
    // Some listings are 20000 characters long, so the trace shows just their beginning.
    SCOPED_TRACE(b.listing.substr(0, 80));
    const Decoded d = Decode(b.listing, b.syntax);
    EXPECT_TRUE(d.result.fault);
    EXPECT_EQ(d.Error(), b.error);
    // From here the same listing is read in other ways, and the message must not change. Where
    // threads work on chunks, the place still has to be counted from the start of the listing and
    // not of the chunk, and of several faults the first one in the text has to win.
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 1).Error(), b.error);
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 4097).Error(), b.error);
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 1, {8, 3}).Error(), b.error);
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 0, {8, 3}).Error(), b.error);
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 0, {5, 2}).Error(), b.error);
    // The mapped output is included because there the threads write their pieces themselves, yet
    // the fault must be reported the same way.
    EXPECT_EQ(Decode(b.listing, b.syntax, false, 0, {5, 2}, true).Error(), b.error);
  }
}

// Lines and columns stay right far beyond the first buffer, and tokens,
// strings and comments that straddle a buffer boundary read whole.
TEST(Decode, ReadsAcrossBufferBoundaries) {
  std::string listing, expected;
  // A fixed seed gives the same listing each time, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int line = 0; line < 60000; ++line) {
    const int v = static_cast<int>(rng() % 256);
    char text[128];
    // The leading zero of %03x makes the value begin with a digit; FFh has to be written 0ffh, or
    // it would read as a name. The padding of 0 to 49 blanks varies the line length, so that
    // buffer ends fall at different places in a line. The longest line is 68 characters, well
    // within the array.
    std::snprintf(text, sizeof text, "   DB %03xh,'%c' ; %*s\r\n", v, 'A' + line % 26, line % 50, "");
    listing += text;
    expected += static_cast<char>(v);
    expected += static_cast<char>('A' + line % 26);
  }
  // This string and the comment after it are longer than the largest piece, 4093 bytes, and longer
  // than a 70000-byte chunk, so they run across several of them.
  const std::string long_string(300000, 'q');
  listing += "DB '" + long_string + "'\n;" + std::string(300000, '-') + "\n";
  expected += long_string;
  for (size_t piece : {size_t{0}, size_t{1000}, size_t{4093}}) {
    // One decoder alone, many small chunks on four threads, and chunks of 1 MiB on eight.
    for (const DecodeWork work : {DecodeWork{0, 1}, DecodeWork{70000, 4}, DecodeWork{size_t{1} << 20, 8}}) {
      for (bool mapped : {false, true}) {
        const Decoded d = Decode(listing + "DB 1,2,3", "", false, piece, work, mapped);
        EXPECT_TRUE(d.result.ok()) << d.Error();
        // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print hundreds of thousands
        // of bytes on a failure; the size is enough of a hint.
        EXPECT_TRUE(d.bytes == expected + Hex("01 02 03")) << d.bytes.size();
        // The loop writes 60000 lines and the long string and comment one each, which puts the
        // last line at 60003, and 999 begins at its column 8. A line lost or counted twice at a
        // boundary would show here.
        EXPECT_EQ(Decode(listing + "DB 1,2,999", "", false, piece, work, mapped).Error(),
                  "60003:8: value 999 does not fit in DB");
      }
    }
  }
}

// decode(listing(x)) == x for every syntax, type and both modes, odd
// lengths, remark switches, line ends and a listed part of the input
// included; the listing is recognised as its own syntax.
TEST(Decode, RoundTripsEverySyntaxsListing) {
  std::mt19937 rng(1997);
  // Random bytes over the whole range, so values with the top bit set and line-end characters
  // occur in the data.
  std::string input(5000, '\0');
  for (char& c : input) c = static_cast<char>(rng());
  // The six 16-bit numbers go to OptionsSettings in this order; `length` is how much of the random
  // input the listing is made from.
  struct Shape {
    int8_t mode, type;
    int16_t x, y, space, nx, ny, maxsize;
    size_t length;
  };
  // Lengths such as 23 are no multiple of a word or double word and leave a rest at the end. The
  // block shapes include settings of zero and blocks whose rows are longer than usual.
  const Shape shapes[] = {
      {MODE_WHOLEFILE, TYPE_BYTE, 0, 0, 0, 0, 0, 0, 0},     {MODE_WHOLEFILE, TYPE_BYTE, 0, 0, 0, 0, 0, 0, 17},
      {MODE_WHOLEFILE, TYPE_BYTE, 0, 0, 0, 0, 0, 0, 4999},  {MODE_WHOLEFILE, TYPE_WORD, 0, 0, 0, 0, 0, 0, 23},
      {MODE_WHOLEFILE, TYPE_WORD, 0, 0, 0, 0, 0, 0, 20},    {MODE_WHOLEFILE, TYPE_WORD, 0, 0, 0, 0, 0, 0, 1},
      {MODE_WHOLEFILE, TYPE_DWORD, 0, 0, 0, 0, 0, 0, 23},   {MODE_WHOLEFILE, TYPE_DWORD, 0, 0, 0, 0, 0, 0, 4096},
      {MODE_BLOCK, TYPE_BYTE, 3, 2, 1, 2, 2, 8, 48},        {MODE_BLOCK, TYPE_WORD, 32, 32, 1, 5, 5, 320, 5000},
      {MODE_BLOCK, TYPE_DWORD, 0, 3, 0, 2, 1, 10, 100},     {MODE_BLOCK, TYPE_BYTE, 5, 0, 0, 3, 3, 10, 100},
      {MODE_BLOCK, TYPE_BYTE, 400, 2, 0, 1, 2, 400, 5000},  {MODE_BLOCK, TYPE_BYTE, 4, 4, 2, 0, 3, 8, 100},
  };
  for (int syntax = 0; syntax < kSyntaxCount; ++syntax)
  for (const Shape& s : shapes) {
    // One switch turns on CR LF line ends, the remarks, the label and, for some shapes, a partial
    // listing; with 0 all of them are off.
    for (int remarks = 0; remarks < 2; ++remarks) {
      ListingOptions st;
      st.SetDefaultOptions();
      st.ListingSyntax = static_cast<Syntax>(syntax);
      st.CrLf = static_cast<int8_t>(remarks);
      // The limit keeps the length below positive. For 17 bytes the listing starts at offset 3 and
      // holds 12, which leaves the last two bytes out, so both ends of the input are tested.
      if (remarks && s.mode == MODE_WHOLEFILE && s.length > 10) {
        st.ListOffset = 3;
        st.ListLength = static_cast<int64_t>(s.length) - 5;
      }
      st.ConvertingMode = static_cast<ConvertingModeCode>(s.mode);
      st.ConvertingType = static_cast<ConvertingTypeCode>(s.type);
      st.OptionsSettings = {s.x, s.y, s.space, s.nx, s.ny, s.maxsize};
      st.R_BlkInfo = st.R_FileSize = st.R_Date = st.R_FileName = st.R_LabelName = static_cast<int8_t>(remarks);
      st.ASM_LabelName = remarks ? "sprite_1" : "";
      const std::string in = input.substr(0, s.length);
      std::string listing;
      StringOutput out(listing);
      MemoryInput mem(in);
      // A listing that could not be written ends the test here, because decoding it would say
      // nothing about the decoder.
      ASSERT_TRUE(WriteListing(st, mem, static_cast<int64_t>(in.size()), out, "d:\\in.bin", {3, 5, 2024}).ok());
      SCOPED_TRACE(listing.substr(0, 600));
      const Decoded d = Decode(listing);
      EXPECT_TRUE(d.result.ok()) << d.Error();
      // The comparison is with the bytes that were to be listed and not with the whole input, as
      // an offset or a block grid picks out a part of it.
      EXPECT_TRUE(d.bytes == ListedBytes(st, in)) << d.bytes.size() << " bytes, " << ListedBytes(st, in).size()
                                                  << " listed";
      // Tests one bit and not the whole set, because a plain listing can be valid in several
      // syntaxes: DB lines with values like 001h are classic, masm and nasm at once.
      EXPECT_TRUE(d.result.syntaxes & SyntaxBit(st.ListingSyntax)) << SyntaxNames(d.result.syntaxes);
      // Naming the syntax must accept the listing and give the same bytes as recognising it.
      const Decoded given = Decode(listing, SyntaxOf(st.ListingSyntax).name);
      EXPECT_TRUE(given.result.ok()) << given.Error();
      EXPECT_TRUE(given.bytes == d.bytes);
    }
  }
}

// The file front end: the output appears only when the whole listing
// decoded; an old output survives a failed decode; no temporary is left.
TEST(DecodeFile, OutputOnlyOnSuccess) {
  // The process number in the name keeps test programs that run at the same time out of each
  // other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("decode-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto write = [](const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  };
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const auto good = dir / "good.asm", bad = dir / "bad.asm", out = dir / "out.bin";
  write(good, "DB 1,2,3\r\n");
  write(bad, "DB 1,2,3\r\n" + std::string(200000, ';') + "\r\nDB 300\r\n");
  const DecodeOptions o;

  DecodeResult r = DecodeFile(bad.string(), out.string(), o);
  EXPECT_TRUE(r.fault);
  EXPECT_EQ(r.line, 3u);
  // No output existed before, so the failed run must not leave one behind.
  EXPECT_FALSE(std::filesystem::exists(out));

  ASSERT_TRUE(DecodeFile(good.string(), out.string(), o).ok());
  EXPECT_EQ(read(out), Hex("01 02 03"));
  // Gives the existing output a mode that the checks below can recognise after the file has been
  // replaced.
  chmod(out.c_str(), 0640);
  EXPECT_TRUE(DecodeFile(bad.string(), out.string(), o).fault);
  // The failed run over an existing output must leave its old contents whole.
  EXPECT_EQ(read(out), Hex("01 02 03"));
  write(good, "DB 4\r\n");
  ASSERT_TRUE(DecodeFile(good.string(), out.string(), o).ok());
  EXPECT_EQ(read(out), Hex("04"));
  // The successful run took over the mode 0640 of the file it replaced.
  EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  // A link as output: the file it names is replaced, the link stays.
  const auto link = dir / "link.bin";
  // The link points at an output that already exists, whose contents are then read through its own
  // name.
  std::filesystem::create_symlink(out, link);
  write(good, "DB 5\r\n");
  ASSERT_TRUE(DecodeFile(good.string(), link.string(), o).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(out), Hex("05"));

  // Input and output are the same file, which has to be noticed before anything is written; the
  // next line checks that the listing is still there.
  EXPECT_EQ(DecodeFile(good.string(), good.string(), o).file.failure, FileFailure::kSameFile);
  EXPECT_EQ(read(good), "DB 5\r\n");
  // The three calls below fail at different stages, and each has a failure code of its own: an
  // input that does not exist, a directory as input, and an output in a directory that does not
  // exist.
  EXPECT_EQ(DecodeFile((dir / "missing.asm").string(), out.string(), o).file.failure, FileFailure::kOpenInput);
  EXPECT_EQ(DecodeFile(dir.string(), out.string(), o).file.failure, FileFailure::kInputNotFile);
  EXPECT_EQ(DecodeFile(good.string(), (dir / "no" / "out.bin").string(), o).file.failure, FileFailure::kCreateOutput);

  int files = 0;
  // Counts names that begin with a dot; the files the test makes itself have none, so the count
  // must be 0.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0) << "a temporary file was left";
  std::filesystem::remove_all(dir);
}

// Standard input that is a regular file is read from where it stands, also
// by the threads that read their pieces at positions of their own.
TEST(DecodeFile, StandardInputFromWhereItStands) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("decode-stdin-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto listing = dir / "in.asm", out = dir / "out.bin";
  // This line is 14 characters long with its line end and is no valid listing, so a decoder that
  // went back to the start of the file would fail on it.
  std::string text = "not a listing\n", expected;
  for (int k = 0; k < 40000; ++k) {
    // The second value runs through 00Ah, 01Ah and so on to 09Ah: for k = 7 it is 07ah, which the
    // expected side works out as 7 * 16 + 10 = 122.
    text += "   DB 001h,0" + std::to_string(k % 10) + "ah\r\n";
    expected += "\x01";
    expected += static_cast<char>(k % 10 * 16 + 10);
  }
  std::ofstream(listing, std::ios::binary) << text;
  const int fd = open(listing.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Puts the position just after the first line; dup2 below shares that position with standard
  // input.
  ASSERT_EQ(lseek(fd, 14, SEEK_SET), 14);
  // The real standard input is kept here and put back right after the call, before any check can
  // fail, so that later tests find it as it was.
  const int saved = dup(STDIN_FILENO);
  dup2(fd, STDIN_FILENO);
  // The name "-" selects standard input.
  const DecodeResult r = DecodeFile("-", out.string(), DecodeOptions{});
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fd);
  EXPECT_TRUE(r.ok()) << r.line << ":" << r.column << ": " << r.message;
  std::ifstream f(out, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(f), {}) == expected);
  std::filesystem::remove_all(dir);
}

// A listing that is shorter than its size taken at the start (it shrank
// during the run) says by how much, read by one decoder or by the threads.
TEST(Decode, AListingShorterThanItsSizeIsNoted) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("decode-shrank-" + std::to_string(getpid()));
  std::string listing;
  // Each line is 17 bytes, 340000 in all, which gives the 64 KiB chunks of the second run several
  // pieces to share out.
  for (int k = 0; k < 20000; ++k) listing += "   DB 001h,002h\r\n";
  std::ofstream(path, std::ios::binary) << listing;
  const UniqueFd fd(open(path.c_str(), O_RDONLY));
  ASSERT_GE(fd.get(), 0);
  for (const DecodeWork work : {DecodeWork{0, 1}, DecodeWork{size_t{64} << 10, 4}}) {
    // Claims 1000 bytes more than the file has, which looks to the reader just like a file that
    // shrank after its size was taken.
    FdDecodeInput in(fd.get(), 0, listing.size() + 1000);
    std::string bytes;
    StringOutput out(bytes);
    // A run may leave the descriptor's position at the end, so it goes back to the start before
    // each decode; without this a sequential reader would find nothing.
    ASSERT_EQ(lseek(fd.get(), 0, SEEK_SET), 0);
    // The shortfall is no fault in the listing: decoding succeeds, and the caller learns of it
    // through Missing().
    EXPECT_TRUE(DecodeListing(in, out, DecodeOptions{}, work).ok());
    EXPECT_EQ(in.Missing(), 1000u) << work.threads;
    // The same file with its true size is the counter-check that nothing is reported missing when
    // nothing is.
    FdDecodeInput whole(fd.get(), 0, listing.size());
    ASSERT_EQ(lseek(fd.get(), 0, SEEK_SET), 0);
    EXPECT_TRUE(DecodeListing(whole, out, DecodeOptions{}, work).ok());
    EXPECT_EQ(whole.Missing(), 0u) << work.threads;
  }
  std::filesystem::remove(path);
}

// The mapped output on a file system that fills up: the page it cannot
// give is a write failure, not a SIGBUS that ends the program (a small
// tmpfs of its own, in a mount namespace of a child, where that is allowed).
TEST(Decode, AFullTmpfsUnderTheMappedOutputIsNoSpace) {
  std::string listing;
  // Four double words a line make 1600000 bytes in all, more than the 1 MiB the file system below
  // can hold.
  for (int k = 0; k < 100000; ++k) listing += "  DD 012345678h,0deadbeefh,000000001h,0fedcba98h\n";
  const std::string dir = std::filesystem::temp_directory_path() / ("decode-full-" + std::to_string(getpid()));
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  // The child gets the mount namespace, so the test program itself keeps its view of the file
  // system, and a SIGBUS would end the child alone.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Needs rights that many systems do not give. The mounts are made private first, because with
    // shared ones the new tmpfs would also appear outside the child. Status 77 tells the parent
    // that the set-up was refused.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    const UniqueFd fd(open((dir + "/out.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    FdOutput out(fd.get());
    MemoryDecodeInput in(listing);
    DecodeWork work{size_t{1} << 20, 4};
    // Without this the decoder would write through `out` alone, and a full disk would be an
    // ordinary failed write.
    work.mapped_fd = fd.get();
    const DecodeResult r = DecodeListing(in, out, DecodeOptions{}, work);
    // _exit leaves without running the exit handlers and flushing the output buffers copied from
    // the parent. The child reports success only for a failed write with ENOSPC, so a decode that
    // went through counts as a failure too.
    _exit(r.file.failure == FileFailure::kWriteOutput && r.file.error_number == ENOSPC ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The tmpfs was mounted in the child's namespace and ended with it, so here the directory is an
  // ordinary empty one.
  std::filesystem::remove_all(dir);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs of its own can be mounted here";
  // A child killed by a signal did not exit normally, so WIFEXITED is false and the test fails
  // with the raw status shown.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace terevox
