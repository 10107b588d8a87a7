// The listing in each syntax, text for text: data lines, values, labels,
// comments, line ends and encodings; block comments and tile labels; the
// part of the input that --offset and --length list.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/cp437.h"
#include "engine/listing/texts.h"
#include "support/listing.h"

namespace terevox {
namespace {

using namespace testing_support;

ListingOptions With(Syntax syntax, int8_t type, bool label = true) {
  Options o;
  o.type = type;
  o.label = label;
  o.label_name = "logo";
  ListingOptions options = o.Record();
  options.ListingSyntax = syntax;
  return options;
}

std::vector<std::string> Lines(const std::string& text, const std::string& eol) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find(eol, at)) != std::string::npos; at = end + eol.size())
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// The bytes 34h 12h ABh FFh: one item of each type, little-endian.
const std::string kFour = "\x34\x12\xAB\xFF";

TEST(DialectListing, ValueLabelAndLineFormsOfEverySyntax) {
  struct Case {
    Syntax syntax;
    int8_t type;
    const char* label;  // the label line
    const char* data;   // the data line
  };
  const Case cases[] = {
      // masm: hex with a leading 0 and "h", upper-case digits, as MASM reads them
      {Syntax::kMasm, TYPE_BYTE, "logo LABEL BYTE", "   DB 034h,012h,0ABh,0FFh"},
      {Syntax::kMasm, TYPE_WORD, "logo LABEL WORD", "   DW 01234h,0FFABh"},
      {Syntax::kMasm, TYPE_DWORD, "logo LABEL DWORD", "     DD 0FFAB1234h"},
      {Syntax::kNasm, TYPE_BYTE, "logo:", "   db 0x34,0x12,0xab,0xff"},
      {Syntax::kNasm, TYPE_WORD, "logo:", "   dw 0x1234,0xffab"},
      {Syntax::kNasm, TYPE_DWORD, "logo:", "   dd 0xffab1234"},
      {Syntax::kGas, TYPE_BYTE, "logo:", "   .byte 0x34,0x12,0xab,0xff"},
      {Syntax::kGas, TYPE_WORD, "logo:", "   .2byte 0x1234,0xffab"},
      {Syntax::kGas, TYPE_DWORD, "logo:", "   .4byte 0xffab1234"},
      {Syntax::kCa65, TYPE_BYTE, "logo:", "   .byte $34,$12,$ab,$ff"},
      {Syntax::kCa65, TYPE_WORD, "logo:", "   .word $1234,$ffab"},
      {Syntax::kCa65, TYPE_DWORD, "logo:", "   .dword $ffab1234"},
      {Syntax::kC, TYPE_BYTE, "const unsigned char logo[] = {", "  0x34,0x12,0xab,0xff,"},
      {Syntax::kC, TYPE_WORD, "const uint16_t logo[] = {", "  0x1234,0xffab,"},
      {Syntax::kC, TYPE_DWORD, "const uint32_t logo[] = {", "  0xffab1234,"},
  };
  for (const Case& c : cases) {
    const SyntaxInfo& s = SyntaxOf(c.syntax);
    SCOPED_TRACE(testing::Message() << s.name << " type " << int{c.type});
    const std::string text = Listing(With(c.syntax, c.type), kFour);
    const std::string eol = s.crlf ? "\r\n" : "\n";
    const std::vector<std::string> lines = Lines(text, eol);
    const auto label = std::find(lines.begin(), lines.end(), c.label);
    ASSERT_NE(label, lines.end()) << text;
    ASSERT_NE(label + 1, lines.end());
    EXPECT_EQ(label[1], c.data);
    // Line ends: CR LF in masm only (classic aside); no lone LF there.
    EXPECT_EQ(text.find('\r') != std::string::npos, s.crlf);
    // The end line ends the file, with a line end except in masm.
    EXPECT_NE(lines.back().find("end"), std::string::npos) << "no line after the end line";
    EXPECT_EQ(text.size() >= eol.size() && text.substr(text.size() - eol.size()) == eol, !s.crlf);
    // C closes the array and gives its length in values.
    if (c.syntax == Syntax::kC) {
      const int items = 4 / (c.type == TYPE_BYTE ? 1 : c.type == TYPE_WORD ? 2 : 4);
      EXPECT_EQ(label[2], "};");
      EXPECT_EQ(label[3], "const size_t logo_len = " + std::to_string(items) + ";");
    }
  }
}

TEST(DialectListing, FrameCommentsKeepTheirTextsInEachSyntaxAndEncoding) {
  Options o;
  o.remarks = true;
  ListingOptions options = o.Record();
  const std::string classic = Listing(options, kFour, "caf\x82.bin");
  const std::vector<std::string> classic_lines = Lines(classic, "\r\n");
  struct Case {
    Syntax syntax;
    const char* open;
    const char* close;
  };
  for (const Case& c : {Case{Syntax::kMasm, ";", ""}, Case{Syntax::kNasm, ";", ""}, Case{Syntax::kGas, "#", ""},
                        Case{Syntax::kCa65, ";", ""}, Case{Syntax::kC, "/*", " */"}}) {
    const SyntaxInfo& s = SyntaxOf(c.syntax);
    SCOPED_TRACE(s.name);
    options.ListingSyntax = c.syntax;
    const std::string text = Listing(options, kFour, "caf\x82.bin");
    const std::vector<std::string> lines = Lines(text, s.crlf ? "\r\n" : "\n");
    // Header, remark lines and closing rule: the classic texts behind this
    // syntax's comment mark, in code page 437 or UTF-8.
    for (size_t k = 0; k < 6; ++k) {
      std::string want = classic_lines[k].substr(1);
      if (!s.cp437) want = Cp437ToUtf8(want);
      std::string close = c.close;
      if (!want.empty() && want.back() == ' ' && !close.empty()) close.erase(0, 1);  // "= */", not "=  */"
      EXPECT_EQ(lines[k], c.open + want + close);
    }
    EXPECT_EQ(lines[2], std::string(c.open) + (s.cp437 ? " \xFE inputfile.......: CAF\x82.BIN" : " \xE2\x96\xA0 inputfile.......: CAF\xC3\xA9.BIN") + c.close);
    std::string end = ";===============================\xFA" "end\xFA" "of\xFA" "file\xFA" "=================================";
    end = c.open + end.substr(1) + c.close;
    EXPECT_EQ(lines.back(), s.cp437 ? end : Cp437ToUtf8(end));
  }
}

TEST(DialectListing, CrlfGivesEveryLineCrLf) {
  for (Syntax syntax : {Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    ListingOptions options = With(syntax, TYPE_WORD);
    options.CrLf = 1;
    const std::string text = Listing(options, Counting(100));
    size_t lf = 0, crlf = 0;
    for (size_t k = 0; k < text.size(); ++k) {
      lf += text[k] == '\n';
      crlf += text[k] == '\n' && k > 0 && text[k - 1] == '\r';
    }
    EXPECT_EQ(lf, crlf) << SyntaxOf(syntax).name;
    EXPECT_GT(lf, 10u);
  }
}

TEST(DialectListing, BlockCommentsNumberAndPlaceEachBlock) {
  Options o;
  o.mode = MODE_BLOCK;  // 5 x 5 blocks of 32 x 32 with a gap of 1
  ListingOptions options = o.Record();
  options.ListingSyntax = Syntax::kNasm;
  const std::string text = Listing(options, Counting(60000));
  const std::vector<std::string> lines = Lines(text, "\n");
  std::vector<std::string> comments;
  for (const std::string& line : lines)
    if (line.rfind("; block", 0) == 0) comments.push_back(line);
  ASSERT_EQ(comments.size(), 25u);
  EXPECT_EQ(comments[0], "; block 0 (x 0, y 0)");
  EXPECT_EQ(comments[2], "; block 2 (x 66, y 0)");
  EXPECT_EQ(comments[5], "; block 5 (x 0, y 33)");
  EXPECT_EQ(comments[24], "; block 24 (x 132, y 132)");
  // One data line per row, of 32 values, no marker line.
  const auto first = std::find(lines.begin(), lines.end(), comments[0]);
  EXPECT_EQ(first[1].rfind("   db 0x00,0x01,", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\xCD'), 0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("   db ", 0) == 0; }),
            25 * 32);
}

TEST(DialectListing, BlockRowsOfEverySyntax) {
  // One block of one row of 0Ah FFh 10h, word type: block rows list bytes
  // and the label is a byte label whatever the type.
  struct Case {
    Syntax syntax;
    const char* comment;
    const char* label;
    const char* row;
  };
  const Case cases[] = {
      {Syntax::kMasm, "; block 0 (x 0, y 0)", "tile LABEL BYTE", " DB 00Ah,0FFh,010h"},
      {Syntax::kNasm, "; block 0 (x 0, y 0)", "tile:", "   db 0x0a,0xff,0x10"},
      {Syntax::kGas, "# block 0 (x 0, y 0)", "tile:", "   .byte 0x0a,0xff,0x10"},
      {Syntax::kCa65, "; block 0 (x 0, y 0)", "tile:", "   .byte $0a,$ff,$10"},
      {Syntax::kC, "/* block 0 (x 0, y 0) */", "const unsigned char tile[] = {", "  0x0a,0xff,0x10,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SyntaxOf(c.syntax).name);
    Options o;
    o.mode = MODE_BLOCK;
    o.type = TYPE_WORD;
    o.bx = 3, o.by = 1, o.space = 0, o.nx = 1, o.ny = 1, o.max = 3;
    o.label = true;
    o.label_name = "tile";
    ListingOptions options = o.Record();
    options.ListingSyntax = c.syntax;
    const std::string eol = SyntaxOf(c.syntax).crlf ? "\r\n" : "\n";
    const std::string text = Listing(options, "\x0A\xFF\x10");
    EXPECT_NE(text.find(eol + c.label + eol + c.comment + eol + c.row + eol), std::string::npos) << text;
  }
}

// Tile labels in classic keep today's marker lines; each block gets its
// label under its marker and a table of addresses follows the last block.
TEST(DialectListing, ClassicTileLabelsAndTheirTable) {
  Options o;
  o.mode = MODE_BLOCK;
  o.bx = 2, o.by = 1, o.space = 0, o.nx = 9, o.ny = 1, o.max = 18;
  o.label = true;
  o.label_name = "spr";
  ListingOptions options = o.Record();
  options.TileLabels = 1;
  const std::string body =
      "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10\r\nspr_0 LABEL BYTE\r\n DB 000,001"
      "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10\r\nspr_1 LABEL BYTE\r\n DB 002,003";
  std::string text = Listing(options, Counting(18));
  EXPECT_NE(text.find("spr LABEL BYTE\r\n" + body), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nspr_table LABEL WORD\r\n   DW spr_0,spr_1,spr_2,spr_3,spr_4,spr_5,spr_6,spr_7\r\n   DW spr_8"
                      "\r\n;===="),
            std::string::npos)
      << text;
  options.TileTableDD = 1;
  text = Listing(options, Counting(18));
  EXPECT_NE(text.find("\r\nspr_table LABEL DWORD\r\n     DD spr_0,"), std::string::npos) << text;
  // Without a label the blocks are named after the input.
  options.ASM_LabelName.clear();
  text = Listing(options, Counting(18), "tiles.raw");
  EXPECT_NE(text.find("\r\n LABEL BYTE\r\n"), std::string::npos) << "the label line as today";
  EXPECT_NE(text.find("\r\ntiles_raw_8 LABEL BYTE\r\n"), std::string::npos);
  // The size is known before the listing is written.
  EXPECT_EQ(ListingSize(options, 18, "tiles.raw", {3, 5, 2024}), text.size());
}

// 121 blocks: numbers of one to three digits and a last table line of one
// entry. The table is written a line at a time and its size computed, not
// built, so both are checked against the listing itself.
TEST(DialectListing, TileTableOfManyBlocksInEverySyntax) {
  struct Case {
    Syntax syntax;
    const char* line;  // the table's next-to-last line
    const char* last;  // and its last
  };
  const Case cases[] = {
      {Syntax::kClassic, "\r\n   DW spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119",
       "\r\n   DW spr_120\r\n"},
      {Syntax::kMasm, "   DW spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119\r\n",
       "   DW spr_120\r\n"},
      {Syntax::kNasm, "   dw spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119\n", "   dw spr_120\n"},
      {Syntax::kGas, "   .2byte spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119\n",
       "   .2byte spr_120\n"},
      {Syntax::kCa65, "   .word spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119\n",
       "   .word spr_120\n"},
      {Syntax::kC, "  spr_112,spr_113,spr_114,spr_115,spr_116,spr_117,spr_118,spr_119,\n",
       "  spr_120,\n};\nconst size_t spr_table_len = 121;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SyntaxOf(c.syntax).name);
    Options o;
    o.mode = MODE_BLOCK;
    o.bx = 1, o.by = 1, o.space = 0, o.nx = 11, o.ny = 11, o.max = 11;
    o.label = true;
    o.label_name = "spr";
    ListingOptions options = o.Record();
    options.ListingSyntax = c.syntax;
    options.TileLabels = 1;
    const std::string text = Listing(options, Counting(121));
    EXPECT_NE(text.find(std::string(c.line) + c.last), std::string::npos) << text.substr(text.size() - 400);
    EXPECT_EQ(ListingSize(options, 121, "in.bin", {3, 5, 2024}), text.size());
  }
}

TEST(DialectListing, ThePartOfTheInputThatOffsetAndLengthAsk) {
  Options o;
  o.remarks = true;
  ListingOptions options = o.Record();
  const std::string in = Counting(65536);
  options.ListOffset = 512;
  options.ListLength = 4096;
  std::string text = Listing(options, in);
  EXPECT_NE(text.find("; \xFE input-filesize..: 4096 byte (at 512 of 65536)\r\n"), std::string::npos);
  EXPECT_NE(text.find(" \r\n\r\n   DB 000h,001h,002h"), std::string::npos) << "byte 512 holds 0";
  EXPECT_EQ(ListingSize(options, 65536, "in.bin", {3, 5, 2024}), text.size());
  // The same lines as a listing of just that part, apart from the remark.
  Options plain;
  ListingOptions part = plain.Record();
  const std::string expected = Listing(part, in.substr(512, 4096));
  options.R_FileName = options.R_FileSize = options.R_Date = 0;
  EXPECT_EQ(Listing(options, in), expected);

  struct Range {
    int64_t offset, length;
    bool fits;
    int64_t start, count;
  };
  for (const Range& r : {Range{-1, -1, true, 0, 100}, Range{100, -1, true, 100, 0}, Range{0, 100, true, 0, 100},
                         Range{99, 1, true, 99, 1}, Range{101, -1, false, 0, 0}, Range{-1, 101, false, 0, 0},
                         Range{50, 51, false, 0, 0}, Range{INT64_MAX, INT64_MAX, false, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << r.offset << " " << r.length);
    options.ListOffset = r.offset;
    options.ListLength = r.length;
    const ListedRange got = RangeOf(options, 100);
    EXPECT_EQ(got.fits, r.fits);
    EXPECT_EQ(got.shown, r.offset >= 0 || r.length >= 0);
    if (r.fits) {
      EXPECT_EQ(got.start, r.start);
      EXPECT_EQ(got.count, r.count);
    } else {
      // Refused, not listed as zeros; nothing is written.
      std::string out;
      MemoryInput input(std::string(100, 'x'));
      StringOutput output(out);
      EXPECT_EQ(WriteListing(options, input, 100, output, "in.bin", {3, 5, 2024}).failure, FileFailure::kPastEnd);
      EXPECT_EQ(out, "");
    }
  }
}

}  // namespace
}  // namespace terevox
