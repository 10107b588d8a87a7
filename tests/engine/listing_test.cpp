// The listing: frame, whole-file body and block body, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "support/listing.h"

namespace terevox {
namespace {

using namespace testing_support;

// Runs the listing writer on inputs held in memory and compares its text with literals, with rows
// computed here from picture positions, or with what ReferenceListing gives for the same
// arguments. Settings go into an Options object, whose Record() yields the ListingOptions that the
// writer takes. Body cuts off the fixed frame, so tests that use it keep remarks and label off;
// RowLines then splits a block body into rows that Row can predict from the input. Tests of
// failures call WriteListing directly, so that they can state a length the input lacks or make a
// read or write fail, and check the FileResult.
const std::string kRule = ";" + std::string(77, '=');
// The literal is split because a hex escape takes in every hex digit after it: unsplit, the "e" of
// "end" and the "f" of "file" would become part of the \xFA before them. The leading CR LF belongs
// to the end line, and nothing follows the last "=".
const std::string kEnd = "\r\n;===============================\xFA" "end\xFA" "of\xFA" "file\xFA" +
                         std::string(33, '=');

// The body: what lies between the closing line (or the LABEL line) and the
// end line, with all remarks and the label off.
std::string Body(const std::string& listing) {
  // The second rule line ends in a blank before its CR LF and the first does not; an empty line
  // follows it.
  const std::string head = kRule + "\r\n; converted using Terevox, version Dec 15 1997\r\n" + kRule + " \r\n\r\n";
  EXPECT_EQ(listing.substr(0, head.size()), head);
  EXPECT_GE(listing.size(), head.size() + kEnd.size());
  EXPECT_EQ(listing.substr(listing.size() - kEnd.size()), kEnd);
  return listing.substr(head.size(), listing.size() - head.size() - kEnd.size());
}

TEST(ListingFrame, SeventeenByteExampleByteForByte) {
  Options o;
  o.remarks = true;
  o.label = true;
  o.label_name = "logo";
  // kEnd is added outside Crlf because it already holds its own CR LF. The 17 bytes fill one line
  // of 14 values and leave three, 00eh to 010h, for the second. The last DB line ends in CR LF and
  // kEnd starts with one, so an empty line stands before the end line.
  const std::string expected = Crlf(kRule + "\n" +
                                    "; converted using Terevox, version Dec 15 1997\n"
                                    "; \xFE inputfile.......: D:\\LOGO.BIN\n"
                                    "; \xFE input-filesize..: 17 byte\n"
                                    "; \xFE date............: 03/05/2024\n" +
                                    kRule + " \n\n" +
                                    "logo LABEL BYTE\n"
                                    "   DB 000h,001h,002h,003h,004h,005h,006h,007h,008h,009h,00ah,00bh,00ch,00dh\n"
                                    "   DB 00eh,00fh,010h\n") +
                               kEnd;
  EXPECT_EQ(Listing(o.Record(), Counting(17), "d:\\logo.bin", {3, 5, 2024}), expected);
}

struct FrameCase {
  const char* what;
  Options options;
  std::string name;
  std::vector<std::string> present;  // lines (without CR LF) that must appear
  std::vector<std::string> absent;   // texts that must not appear
};

TEST(ListingFrame, RemarkAndLabelLines) {
  // Applies the given changes to a default Options, so that each row of the table states only what
  // differs from the defaults.
  auto with = [](auto f) {
    Options o;
    f(o);
    return o;
  };
  const std::vector<FrameCase> cases = {
      {"whole-file mode ignores blkinfo", with([](Options& o) { o.remarks = true; }), "x",
       {"; \xFE inputfile.......: X"}, {"blocksize", "blocknumber", "blockspace"}},
      {"block geometry with four digits, no maxsize",
       with([](Options& o) {
         // With ny at 0 the grid has no bands and the body is empty, so only the remark lines are
         // tested. The maxsize value 4321 differs from the other numbers, so finding it anywhere
         // would show that it was printed.
         o.mode = MODE_BLOCK;
         o.remarks = true;
         o.bx = 7;
         o.by = 320;
         o.nx = 9999;
         o.ny = 0;
         o.space = 0;
         o.max = 4321;
       }),
       "x",
       {"; \xFE blocksize[x/y]..: 0007/0320", "; \xFE blocknumber[x/y]: 9999/0000", "; \xFE blockspace......: 0000"},
       {"4321", "maxsize"}},
      {"empty label name starts with a blank", with([](Options& o) { o.label = true; }), "x", {" LABEL BYTE"}, {}},
      {"block mode keeps the type's label ending and lists DB",
       with([](Options& o) {
         o.mode = MODE_BLOCK;
         // The type reaches only the LABEL line here: it says WORD, while the block rows are still
         // listed as DB with three-digit values and no "h".
         o.type = TYPE_WORD;
         o.label = true;
         o.label_name = "tiles";
         o.bx = 2;
         o.by = 1;
         o.nx = 1;
         o.ny = 1;
       }),
       "x", {"tiles LABEL WORD", " DB 000,001"}, {"DW"}},
      {"dword label", with([](Options& o) {
         o.type = TYPE_DWORD;
         o.label = true;
         o.label_name = "t";
       }),
       "x", {"t LABEL DWORD"}, {}},
      {"only a-z are upper-cased in the name",
       with([](Options& o) { o.remarks = true; }), "d:\\data\\pic.raw \x84\x81z{", {"; \xFE inputfile.......: D:\\DATA\\PIC.RAW \x84\x81Z{"}, {}},
      {"remarks off: no remark lines", Options{}, "x", {}, {"\xFE"}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string listing = Listing(c.options.Record(), Counting(2), c.name);
    // The line is searched with CR LF on both sides, so it must match from its first character to
    // its last; this is what proves the leading blank of " LABEL BYTE". A last block row is found
    // too, because the end line brings the CR LF after it.
    for (const std::string& line : c.present) EXPECT_NE(listing.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    for (const std::string& text : c.absent) EXPECT_EQ(listing.find(text), std::string::npos) << text;
  }
}

TEST(ListingFrame, EmptyInputWithEverythingOff) {
  EXPECT_EQ(Listing(Options{}.Record(), ""),
            kRule + "\r\n; converted using Terevox, version Dec 15 1997\r\n" + kRule + " \r\n\r\n" + kEnd);
}

TEST(ListingFrame, DateAndSizeFields) {
  Options o;
  o.remarks = true;
  const std::string listing = Listing(o.Record(), Counting(5), "a", {12, 31, 999});
  // The date is given as month, day, year; {12, 31, 999} shows that the year is padded with zeros
  // to four digits. The file size on the next line is not padded.
  EXPECT_NE(listing.find("; \xFE date............: 12/31/0999\r\n"), std::string::npos);
  EXPECT_NE(listing.find("; \xFE input-filesize..: 5 byte\r\n"), std::string::npos);
}

struct WholeCase {
  int8_t type;
  std::string input;
  std::string body;
};

// A line holds 14 bytes, 10 words or 6 dwords, and bytes that do not fill a last word or dword are
// dropped. For example, 23 bytes as words give ten values, then 01514h from bytes 20 and 21, while
// byte 22 is not listed.
TEST(WholeFileBody, Examples) {
  const std::string line14 =
      "   DB 000h,001h,002h,003h,004h,005h,006h,007h,008h,009h,00ah,00bh,00ch,00dh\r\n";
  // Words are read low byte first: bytes 00 01 give 0100h. Each value has one more leading zero,
  // since an assembler would take a hex number that starts with a letter, such as feffh, for a
  // name.
  const std::string words10 = "   DW 00100h,00302h,00504h,00706h,00908h,00b0ah,00d0ch,00f0eh,01110h,01312h\r\n";
  const std::vector<WholeCase> cases = {
      {TYPE_BYTE, Counting(0), ""},
      {TYPE_BYTE, Counting(1), "   DB 000h\r\n"},
      {TYPE_BYTE, Counting(14), line14},
      {TYPE_BYTE, Counting(15), line14 + "   DB 00eh\r\n"},
      {TYPE_BYTE, Counting(17), line14 + "   DB 00eh,00fh,010h\r\n"},
      {TYPE_WORD, Counting(1), ""},
      {TYPE_WORD, Counting(20), words10},
      {TYPE_WORD, Counting(23), words10 + "   DW 01514h\r\n"},
      {TYPE_DWORD, Counting(3), ""},
      {TYPE_DWORD, Counting(23), "     DD 003020100h,007060504h,00b0a0908h,00f0e0d0ch,013121110h\r\n"},
      {TYPE_DWORD, Counting(24), "     DD 003020100h,007060504h,00b0a0908h,00f0e0d0ch,013121110h,017161514h\r\n"},
      // High values: lower-case hex, the high byte first.
      {TYPE_BYTE, "\xff\xab", "   DB 0ffh,0abh\r\n"},
      {TYPE_WORD, "\x34\x12\xff\xfe", "   DW 01234h,0feffh\r\n"},
      {TYPE_DWORD, "\x78\x56\x34\x12", "     DD 012345678h\r\n"},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.type} << ", " << c.input.size() << " bytes");
    Options o;
    o.type = c.type;
    EXPECT_EQ(Body(Listing(o.Record(), c.input)), c.body);
  }
}

// CHECK is the number of full lines and REST the number of values on the short last line. REST
// counts values, not bytes: 23 bytes as dwords are 5 whole dwords, so CHECK is 0 and REST is 5. No
// input is needed for this, so lengths up to INT64_MAX can be tried.
TEST(WholeFileBody, LineCountsForAnyLength) {
  struct Case {
    int8_t type;
    int64_t length;
    int64_t CHECK, REST;
  };
  // The length does not fit in 32 bits, so a count cut to that width would show. In byte mode,
  // 5368709123 = 14 * 383479223 + 1.
  const int64_t big = (int64_t{5} << 30) + 3;  // 5 GiB + 3
  const Case cases[] = {
      {TYPE_BYTE, 0, 0, 0},          {TYPE_BYTE, 13, 0, 13},          {TYPE_BYTE, 14, 1, 0},
      {TYPE_BYTE, 15, 1, 1},         {TYPE_WORD, 1, 0, 0},            {TYPE_WORD, 23, 1, 1},
      {TYPE_DWORD, 23, 0, 5},        {TYPE_DWORD, 27, 1, 0},          {TYPE_BYTE, big, big / 14, big % 14},
      {TYPE_WORD, big, big / 2 / 10, big / 2 % 10},
      {TYPE_DWORD, big, big / 4 / 6, big / 4 % 6},
      {TYPE_BYTE, INT64_MAX, INT64_MAX / 14, INT64_MAX % 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.type} << ", length " << c.length);
    const WholeFileCounts counts = CountWholeFileLines(c.type, c.length);
    EXPECT_EQ(counts.CHECK, c.CHECK);
    EXPECT_EQ(counts.REST, c.REST);
  }
  // 5 GiB + 3 bytes in byte mode: 383479223 full lines of 77 bytes and one
  // line of one value (6 + 5 + 1), plus the frame and the end line.
  Options o;
  const ListingOptions st = o.Record();
  // The size of an empty listing can stand for the frame of the big one only because remarks are
  // off: the remark lines hold the name and the file size, whose lengths vary.
  const uint64_t frame = Listing(st, "").size();
  EXPECT_EQ(CountWholeFileLines(TYPE_BYTE, big).CHECK, 383479223);
  // A full line is 6 characters of "   DB ", 14 values of 4, 13 commas and CR LF: 6 + 56 + 13 + 2
  // = 77. ListingSize gets no input at all, so the size comes from the options, length, name and
  // date alone.
  EXPECT_EQ(ListingSize(st, big, "in.bin", {3, 5, 2024}), frame + 383479223ull * 77 + 12);
}

// Block body text from rows: each vector is one block's rows.
std::string Blocks(const std::vector<std::vector<std::string>>& blocks) {
  std::string s;
  for (const auto& rows : blocks) {
    // In block mode each line starts with CR LF instead of ending with it, so the text ends right
    // after the last value. A row with no bytes still gives " DB " with its trailing blank.
    s += "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
    for (const std::string& row : rows) s += "\r\n DB " + row;
  }
  return s;
}

struct BlockCase {
  const char* what;
  int16_t bx, by, space, nx, ny, max;
  size_t length;  // input holds 0, 1, 2, ...
  std::string body;
};

TEST(BlockBody, EdgeCases) {
  // Blocks run across a band first, then down. Steps are bx + space between blocks, max between
  // rows and (by + space) * max between bands. In the first case these are 4, 8 and 24, so the
  // third block starts at 018h. A negative space makes blocks overlap: 3 - 2 gives a step of 1.
  const std::vector<BlockCase> cases = {
      {"3x2 blocks, 2x2 grid, picture 8 wide", 3, 2, 1, 2, 2, 8, 48,
       Blocks({{"000,001,002", "008,009,00a"},
               {"004,005,006", "00c,00d,00e"},
               {"018,019,01a", "020,021,022"},
               {"01c,01d,01e", "024,025,026"}})},
      {"no blocks across", 3, 2, 1, 0, 2, 8, 48, ""},
      {"no bands", 3, 2, 1, 2, 0, 8, 48, ""},
      {"no rows: marker lines only", 3, 0, 1, 2, 2, 8, 48, Blocks({{}, {}, {}, {}})},
      {"no bytes per row", 0, 2, 1, 1, 1, 8, 48, Blocks({{"", ""}})},
      {"one byte per row, no comma", 1, 2, 1, 2, 1, 8, 48, Blocks({{"000", "008"}, {"002", "00a"}})},
      {"no gap: blocks and bands touch", 2, 2, 0, 2, 2, 4, 16,
       Blocks({{"000,001", "004,005"}, {"002,003", "006,007"}, {"008,009", "00c,00d"}, {"00a,00b", "00e,00f"}})},
      {"past the end lists 000", 4, 2, 0, 1, 1, 4, 5, Blocks({{"000,001,002,003", "004,000,000,000"}})},
      {"overlapping blocks", 3, 1, -2, 3, 1, 8, 8, Blocks({{"000,001,002"}, {"001,002,003"}, {"002,003,004"}})},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    Options o;
    o.mode = MODE_BLOCK;
    o.bx = c.bx, o.by = c.by, o.space = c.space, o.nx = c.nx, o.ny = c.ny, o.max = c.max;
    EXPECT_EQ(Body(Listing(o.Record(), Counting(c.length))), c.body);
  }
}

// Byte p of the pattern input; not periodic in 256, so a wrong position shows.
uint8_t PatternByte(int64_t p) { return static_cast<uint8_t>((p * 7 + p / 251) % 253); }
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(PatternByte(static_cast<int64_t>(i)));
  return s;
}
// Builds the expected values of one row straight from the input, without the writer. Positions at
// or past the end of the input give 000, as the writer must list them.
std::string Row(const std::string& in, int64_t pos, int count) {
  std::string s;
  char b[8];
  for (int i = 0; i < count; ++i) {
    const int64_t p = pos + i;
    // The cast to uint8_t matters where char is signed: without it a byte such as 0xFF would be
    // widened to a negative int and printed with more than three digits.
    std::snprintf(b, sizeof b, "%03x", p < static_cast<int64_t>(in.size()) ? static_cast<uint8_t>(in[p]) : 0);
    if (i > 0) s += ',';
    s += b;
  }
  return s;
}
// Returns the text after " DB " of each row, in listing order, and passes over the marker lines.
// The text before a row's values is 6 characters, CR LF included. Body has removed the CR LF of
// the end line, so the last row has no CR LF after it and runs to the end of the string.
std::vector<std::string> RowLines(const std::string& body) {
  std::vector<std::string> rows;
  for (size_t at = body.find("\r\n DB "); at != std::string::npos; at = body.find("\r\n DB ", at + 1)) {
    const size_t end = body.find("\r\n", at + 2);
    rows.push_back(body.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6));
  }
  return rows;
}

TEST(BlockBody, GridPositions) {
  // Start values: the last row of the last block begins at 52292 and the grid
  // ends at byte 52323.
  {
    Options o;
    o.mode = MODE_BLOCK;
    // The default grid is five by five blocks of 32 by 32 with a gap of 1 in picture lines of 320.
    // The last row starts at 4 * 33 * 320 + 4 * 33 + 31 * 320 = 52292 and takes 32 bytes, so 52324
    // bytes are just enough.
    const std::string in = Pattern(52324);
    const std::vector<std::string> rows = RowLines(Body(Listing(o.Record(), in)));
    ASSERT_EQ(rows.size(), 25u * 32u);
    EXPECT_EQ(rows[32], Row(in, 33, 32));             // second block of the first band
    EXPECT_EQ(rows[5 * 32], Row(in, 10560, 32));      // first row of the second band
    EXPECT_EQ(rows.back(), Row(in, 52292, 32));
    // One byte less puts only the last value past the end. In the full pattern that byte is 07d,
    // so 000 can come only from the missing byte.
    const std::vector<std::string> short_rows = RowLines(Body(Listing(o.Record(), in.substr(0, 52323))));
    EXPECT_EQ(short_rows.back().substr(short_rows.back().size() - 4), ",000");
  }
  // Picture lines of 640: bands begin at 65 * 640 = 41600 and 83200.
  {
    Options o;
    o.mode = MODE_BLOCK;
    // The positions go past what the 16-bit option fields can hold, so a band offset worked out in
    // 16 bits would wrap. The last row starts at 83200 + 63 * 640 = 123520.
    o.bx = 4, o.by = 64, o.space = 1, o.nx = 1, o.ny = 3, o.max = 640;
    const std::string in = Pattern(83200 + 64 * 640);
    const std::vector<std::string> rows = RowLines(Body(Listing(o.Record(), in)));
    ASSERT_EQ(rows.size(), 3u * 64u);
    EXPECT_EQ(rows[64], Row(in, 41600, 4));
    EXPECT_EQ(rows[128], Row(in, 83200, 4));
    EXPECT_EQ(rows[191], Row(in, 83200 + 63 * 640, 4));
  }
}

TEST(BlockBody, RowsOf320AndWiderAreListedWhole) {
  for (int16_t width : {320, 321, 1000, 9999}) {
    SCOPED_TRACE(width);
    Options o;
    o.mode = MODE_BLOCK;
    o.bx = width, o.by = 2, o.space = 3, o.nx = 2, o.ny = 1, o.max = 10007;
    // At width 9999 the fourth row starts at 9999 + 3 + 10007 = 20009 and ends 8 bytes past the
    // input, so it also tests the zeros at the end of a very wide row.
    const std::string in = Pattern(30000);
    const std::vector<std::string> rows = RowLines(Body(Listing(o.Record(), in)));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], Row(in, 0, width));
    EXPECT_EQ(rows[1], Row(in, 10007, width));
    EXPECT_EQ(rows[2], Row(in, width + 3, width));
    EXPECT_EQ(rows[3], Row(in, width + 3 + 10007, width));
  }
}

TEST(BlockBody, RowsListEveryValueAtEveryWidth) {
  // Widths about the 16 values that are formatted together.
  std::string in(20000, '\0');
  // Since 181 is odd, each run of 256 bytes from a multiple of 256 holds every byte value once;
  // adding i / 256 shifts the order from one run to the next.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<char>((i * 181 + i / 256) & 255);
  for (int16_t width : {1, 2, 7, 8, 9, 15, 16, 17, 24, 25, 31, 32, 33, 63, 64, 65, 255, 256, 257}) {
    SCOPED_TRACE(width);
    Options o;
    o.mode = MODE_BLOCK;
    // The picture line is one byte longer than the row, so a writer that ran the rows together
    // without skipping that byte would be wrong from the second row on.
    o.bx = width, o.by = 9, o.space = 0, o.nx = 1, o.ny = 1, o.max = static_cast<int16_t>(width + 1);
    const std::vector<std::string> rows = RowLines(Body(Listing(o.Record(), in)));
    ASSERT_EQ(rows.size(), 9u);
    for (int y = 0; y < 9; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], Row(in, y * (width + 1), width)) << y;
  }
}

// An input whose reads are counted and which can change between reads.
class ScriptedInput : public ListingInput {
 public:
  std::string bytes;
  std::vector<int64_t> reads;
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override {
    reads.push_back(pos);
    // A MemoryInput is made anew for each call, so a change to bytes takes effect at the next
    // read.
    return MemoryInput(bytes).ReadAt(pos, out, count);
  }
};

TEST(BlockBody, BytesPastTheEndNeverRepeatAnEarlierRead) {
  // Rows far apart (read one by one): the first is full, the second lies
  // past the end; it must read 000, not the first row's bytes again.
  Options o;
  o.mode = MODE_BLOCK;
  // The four rows start at 0, 9999, 19998 and 29997, and only the first lies within the 3 bytes of
  // input.
  o.bx = 3, o.by = 2, o.nx = 1, o.ny = 2, o.space = 0, o.max = 9999;
  std::string text;
  ScriptedInput input;
  input.bytes = "\x11\x22\x33";
  StringOutput output(text);
  ASSERT_TRUE(WriteListing(o.Record(), input, 3, output, "x", {}).ok());
  EXPECT_EQ(Body(text), Blocks({{"011,022,033", "000,000,000"}, {"000,000,000", "000,000,000"}}));
}

TEST(WholeFileBody, AFileThatShrankListsZerosAndIsReported) {
  Options o;
  std::string text;
  MemoryInput input("\x01\x02\x03");
  StringOutput output(text);
  // The stated length settles how many values are listed: all 16 appear, one full line and two
  // more. The 3 bytes that exist come first, zeros stand for the rest, and missing is 16 - 3 = 13.
  const FileResult r = WriteListing(o.Record(), input, 16, output, "x", {});  // length taken as 16
  EXPECT_EQ(r.failure, FileFailure::kInputShrank);
  EXPECT_EQ(r.missing, 13);
  EXPECT_EQ(Body(text),
            "   DB 001h,002h,003h,000h,000h,000h,000h,000h,000h,000h,000h,000h,000h,000h\r\n"
            "   DB 000h,000h\r\n");
}

// Bytes of a block grid that lies beyond the input are listed as zeros,
// not a sign that the input changed.
TEST(BlockBody, AGridBeyondTheInputIsNoShrinking) {
  Options o;
  o.mode = MODE_BLOCK;
  std::string text;
  MemoryInput input("\x01\x02\x03");
  StringOutput output(text);
  EXPECT_TRUE(WriteListing(o.Record(), input, 3, output, "x", {}).ok());
  MemoryInput shorter("\x01\x02");
  // Only bytes below the stated length count as missing. The default grid reaches far past 3, but
  // just the byte at position 2 was promised and not there, so missing is 1.
  const FileResult r = WriteListing(o.Record(), shorter, 3, output, "x", {});
  EXPECT_EQ(r.failure, FileFailure::kInputShrank);
  EXPECT_EQ(r.missing, 1);
}

TEST(Listing, FastWriterEqualsReferenceOnRandomInputsAndOptions) {
  std::mt19937 rng(20240305);
  // Both bounds are included, so pick(0, 2) == 0 holds in about one round of three.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 400; ++round) {
    Options o;
    o.mode = pick(0, 2) == 0 ? MODE_WHOLEFILE : MODE_BLOCK;
    o.type = static_cast<int8_t>(pick(TYPE_BYTE, TYPE_DWORD));
    o.remarks = pick(0, 1) == 1;
    o.label = pick(0, 1) == 1;
    o.label_name = pick(0, 1) ? "sprite_01" : "";
    const bool wide = pick(0, 9) == 0;
    o.bx = static_cast<int16_t>(wide ? pick(300, 2000) : pick(0, 40));
    // Zero is a possible draw for the block and grid sizes, so grids without blocks, rows or bytes
    // come up among the rounds.
    o.by = static_cast<int16_t>(pick(0, 12));
    o.space = static_cast<int16_t>(pick(0, 5));
    o.nx = static_cast<int16_t>(pick(0, 6));
    o.ny = static_cast<int16_t>(pick(0, 6));
    // Narrow and wide pictures; the wide ones make sparse bands that are
    // read row by row.
    o.max = static_cast<int16_t>(pick(0, 3) == 0 ? pick(9000, 9999) : pick(0, 400));
    // About a quarter of the inputs have at most 60 bytes, so that many grids run past the end.
    const size_t length = static_cast<size_t>(pick(0, 3) == 0 ? pick(0, 60) : pick(0, 40000));
    std::string in(length, '\0');
    for (char& c : in) c = static_cast<char>(pick(0, 255));
    const ListingOptions st = o.Record();
    const ListingDate date{pick(1, 12), pick(1, 31), pick(1980, 2099)};
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::string fast = Listing(st, in, "c:\\Pics\\tiles.raw", date);
    ASSERT_EQ(fast, ReferenceListing(st, in, "c:\\Pics\\tiles.raw", date));
    // The size worked out beforehand must equal the length of the text exactly, remark and label
    // lines included.
    ASSERT_EQ(ListingSize(st, static_cast<int64_t>(length), "c:\\Pics\\tiles.raw", date), fast.size());
  }
}

TEST(Listing, LongInputsAcrossBufferAndChunkBoundaries) {
  // More lines than one read chunk and more text than one output buffer.
  const std::string in = Pattern(14 * 8192 * 2 + 24 * 3 + 5);
  for (int8_t type : {TYPE_BYTE, TYPE_WORD, TYPE_DWORD}) {
    SCOPED_TRACE(int{type});
    Options o;
    o.type = type;
    o.remarks = true;
    const ListingOptions st = o.Record();
    // Remarks are on, so the name and date given here must be the ones that Listing uses when it
    // is called without them.
    ASSERT_EQ(Listing(st, in), ReferenceListing(st, in, "in.bin", {3, 5, 2024}));
  }
  Options o;
  o.mode = MODE_BLOCK;
  o.bx = 200, o.by = 40, o.space = 2, o.nx = 30, o.ny = 9, o.max = 6100;
  const ListingOptions st = o.Record();
  const std::string big = Pattern(6100 * 400);
  ASSERT_EQ(Listing(st, big), ReferenceListing(st, big, "in.bin", {3, 5, 2024}));
}

TEST(Listing, ArbitraryCodesAndNegativeOptionsStayWellDefined) {
  // Values the panels never store: the writer lists what the reference
  // gives and reads nothing outside the input.
  Options o;
  o.mode = MODE_BLOCK;
  // These values lead to positions before the input: the second block starts at 3 - 7 = -4 and the
  // second row at -5. The band step is positive again, (2 - 7) * -5 = 25.
  o.bx = 3, o.by = 2, o.space = -7, o.nx = 3, o.ny = 2, o.max = -5;
  const std::string in = Counting(64);
  ListingOptions st = o.Record();
  EXPECT_EQ(Listing(st, in), ReferenceListing(st, in, "in.bin", {3, 5, 2024}));
  // The codes are forced in by casts on the finished record. The expected text comes from
  // ReferenceListing alone, so a change in how such codes are treated must be made in both
  // writers.
  st.ConvertingMode = static_cast<ConvertingModeCode>(99);
  st.ConvertingType = static_cast<ConvertingTypeCode>(5);
  st.R_LabelName = 1;
  st.ASM_LabelName = std::string(30, 'A');  // longer than either front end takes
  EXPECT_EQ(Listing(st, in), ReferenceListing(st, in, "in.bin", {3, 5, 2024}));
}

// An output that accepts `room` bytes and then fails like a full disk.
class FullDisk : public ListingOutput {
 public:
  explicit FullDisk(size_t room) : room_(room) {}
  std::string written;
  // A write is taken whole or not at all: a refused one stores nothing and leaves room_ as it was.
  // errno is set because the test expects it back in error_number.
  bool Write(const char* data, size_t count) override {
    if (count > room_) {
      errno = ENOSPC;
      return false;
    }
    written.append(data, count);
    room_ -= count;
    return true;
  }

 private:
  size_t room_;
};

TEST(Listing, WriteFailureIsReportedWithItsErrno) {
  for (size_t length : {size_t{0}, size_t{100}, size_t{3} << 20}) {
    SCOPED_TRACE(length);
    Options o;
    const std::string in = Pattern(length);
    MemoryInput input(in);
    // Ten bytes are less than the first rule line, so even the listing of an empty input cannot
    // fit. The 3 MiB input gives about 17 MB of text, so the error must also be passed on when
    // much of the listing is still to come.
    FullDisk output(10);
    const FileResult r = WriteListing(o.Record(), input, static_cast<int64_t>(length), output, "x", {});
    EXPECT_EQ(r.failure, FileFailure::kWriteOutput);
    EXPECT_EQ(r.error_number, ENOSPC);
  }
}

class FailingInput : public ListingInput {
 public:
  ssize_t ReadAt(int64_t, uint8_t*, size_t) override {
    errno = EIO;
    return -1;
  }
};

// A read that returns -1 is not treated like an input that ends early: it gives kReadInput with
// the errno instead of kInputShrank, and the end line must not be written.
TEST(Listing, ReadFailureIsReportedNotListed) {
  for (int8_t mode : {MODE_WHOLEFILE, MODE_BLOCK}) {
    Options o;
    o.mode = mode;
    std::string text;
    FailingInput input;
    StringOutput output(text);
    const FileResult r = WriteListing(o.Record(), input, 100, output, "x", {});
    EXPECT_EQ(r.failure, FileFailure::kReadInput);
    EXPECT_EQ(r.error_number, EIO);
    EXPECT_EQ(text.find("end\xFA" "of"), std::string::npos) << "a failed run must not look complete";
  }
}

}  // namespace
}  // namespace terevox
