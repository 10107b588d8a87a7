/*
 * Builds the classic assembler listing of a binary input: a comment frame with an optional LABEL
 * line, then DB, DW or DD lines for a whole file or rows of blocks, palette lines and a closing
 * line. The two body functions read through a ListingInput and format straight into space reserved
 * in a BufferedWriter, then commit the end pointer that the line formatters return. One geometry
 * record per value type drives the whole-file layout, and shared tables supply the digits.
 * ListingSize works out the length of the same text from counts, without reading the input, so a
 * change to what a body writes has to be matched there.
 */
#include "engine/format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/blocks.h"
#include "engine/dialects.h"
#include "engine/four_char_values.h"

namespace terevox {

namespace {

// "\n;" + 31 "=" + "·end·of·file·" + 33 "=", "·" being byte FAh.
constexpr char kEndLine[] =
    "\r\n;===============================\xFA"
    "end\xFA"
    "of\xFA"
    "file\xFA"
    "=================================";
// Leaves out the terminating zero, which sizeof counts but the listing does not contain.
constexpr size_t kEndLineSize = sizeof kEndLine - 1;

// How a whole-file line looks for each type.
struct LineGeometry {
  int item_bytes;      // bytes of one value
  int items_per_line;  // values on a full line
  const char* prefix;
  // Has to equal the length of `prefix`: that many characters are copied, and the line sizes are
  // computed from it.
  int prefix_size;
  int value_size;     // characters of one value, without its ","
};
constexpr LineGeometry kByteLine = {1, 14, "   DB ", 6, 4};
constexpr LineGeometry kWordLine = {2, 10, "   DW ", 6, 6};
constexpr LineGeometry kDwordLine = {4, 6, "     DD ", 8, 10};

// Null for a type other than byte, word or dword. The body and the counts then come out empty,
// while the FormatWholeFile functions dereference the result and so need one of the three types.
const LineGeometry* GeometryOf(int8_t type) {
  switch (type) {
    case TYPE_BYTE: return &kByteLine;
    case TYPE_WORD: return &kWordLine;
    case TYPE_DWORD: return &kDwordLine;
    default: return nullptr;
  }
}

// Value formatting through tables: each entry is stored with one copy of its
// whole width, of which the following value may overwrite the unused tail.
struct Tables {
  std::array<uint64_t, 256> byte_item;    // "0xxh," whole-file byte
  std::array<uint32_t, 256> block_value;  // "0xx,"  block body
  std::array<uint32_t, 256> lead;         // "0xx"   first byte of a word/dword
  std::array<uint32_t, 256> tail;         // "xxh,"  last byte of a word/dword
  std::array<uint16_t, 256> hex;          // "xx"

  // The integers are mere containers: characters are copied in with memcpy here and out with
  // memcpy later, so the text keeps its order whatever the byte order of the machine. Byte 1Fh
  // gives "01fh," in byte_item, "01f" and a zero in lead, and "1fh," in tail.
  Tables() {
    constexpr char digits[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      const char hi = digits[b >> 4], lo = digits[b & 15];
      const char kv[4] = {'0', hi, lo, ','};
      const char ld[4] = {'0', hi, lo, 0};
      const char tl[4] = {hi, lo, 'h', ','};
      const char hx[2] = {hi, lo};
      std::memcpy(&block_value[b], kv, 4);
      std::memcpy(&lead[b], ld, 4);
      std::memcpy(&tail[b], tl, 4);
      std::memcpy(&hex[b], hx, 2);
      const char bi[8] = {'0', hi, lo, 'h', ',', 0, 0, 0};
      std::memcpy(&byte_item[b], bi, 8);
    }
  }
};
// Built at the first call and constant afterwards; the language makes that first construction safe
// between threads.
const Tables& ValueTables() {
  static const Tables tables;
  return tables;
}

// Returns p unmoved. The callers advance by the characters they keep, which can be fewer than the
// four stored.
inline char* Put4(char* p, uint32_t v) {
  std::memcpy(p, &v, 4);
  return p;
}
inline char* Put2(char* p, uint16_t v) {
  std::memcpy(p, &v, 2);
  return p;
}

// Bounded by the field's size, so a name that fills the whole field without a terminating zero is
// still measured correctly.
size_t LabelLength(const ListingOptions& options) {
  return strnlen(options.ASM_LabelName, sizeof options.ASM_LabelName);
}

}  // namespace

std::string_view ListingEndLine() { return {kEndLine, kEndLineSize}; }

// Both lengths go to FrameComments, because the file's size and the number of bytes listed differ
// when a picture's indices are the body. ListingSize measures this very text instead of predicting
// it, so new lines here are counted without further work.
std::string ListingFrame(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
                         int64_t body_length) {
  std::string text;
  for (const std::string& comment : FrameComments(options, length, input_name, date, body_length)) {
    text += ';';
    text += comment;
    text += "\r\n";
  }
  text += "\r\n";
  if (options.R_LabelName == 1) {
    text.append(options.ASM_LabelName, LabelLength(options));
    text += " LABEL";
    switch (options.ConvertingType) {
      case TYPE_BYTE: text += " BYTE\r\n"; break;
      case TYPE_WORD: text += " WORD\r\n"; break;
      case TYPE_DWORD: text += " DWORD\r\n"; break;
      default: break;
    }
  }
  return text;
}

namespace {

// Formats `lines` full lines of `in` (items_per_line values each) at p;
// returns the end. One instance per type, so that the prefix and the value
// loops have their sizes at compile time (no library call per line).
template <const LineGeometry& geometry>
char* FullLinesOf(const uint8_t* in, int64_t lines, char* p) {
  const Tables& tables = ValueTables();
  for (int64_t i = 0; i < lines; ++i) {
    std::memcpy(p, geometry.prefix, static_cast<size_t>(geometry.prefix_size));
    p += geometry.prefix_size;
    if constexpr (geometry.item_bytes == 1) {
      // 8-byte stores, of which the next value overwrites the tail; the last
      // one stores only its own 5, so that nothing lands past the line.
      for (int y = 0; y < 13; ++y, p += 5) std::memcpy(p, &tables.byte_item[in[y]], 8);
      std::memcpy(p, &tables.byte_item[in[13]], 5);
      p += 5;
    } else if constexpr (geometry.item_bytes == 2) {
      // Input is little-endian, so the higher byte is written first: 34h 12h becomes "01234h,".
      // The lead store spills a zero into the fourth position, and the tail store must come after
      // it to cover that zero.
      for (int y = 0; y < 20; y += 2) {
        Put4(p, tables.lead[in[y + 1]]);
        Put4(p + 3, tables.tail[in[y]]);
        p += 7;
      }
    } else {
      // The same scheme with two plain hex pairs in the middle: 78h 56h 34h 12h becomes
      // "012345678h,". The stores run left to right so that the zero behind the lead is
      // overwritten, and the last one ends exactly at the eleventh character.
      for (int y = 0; y < 24; y += 4) {
        Put4(p, tables.lead[in[y + 3]]);
        Put2(p + 3, tables.hex[in[y + 2]]);
        Put2(p + 5, tables.hex[in[y + 1]]);
        Put4(p + 7, tables.tail[in[y]]);
        p += 11;
      }
    }
    p[-1] = '\r';  // the last "," becomes the line end
    *p++ = '\n';
    in += geometry.items_per_line * geometry.item_bytes;
  }
  return p;
}

// Picks the compile-time instance from the run-time geometry. The item size is the key, and 4 is
// what remains for the default.
char* FullLines(const LineGeometry& geometry, const uint8_t* in, int64_t lines, char* p) {
  switch (geometry.item_bytes) {
    case 1: return FullLinesOf<kByteLine>(in, lines, p);
    case 2: return FullLinesOf<kWordLine>(in, lines, p);
    default: return FullLinesOf<kDwordLine>(in, lines, p);
  }
}

// One line of `count` (1 .. items_per_line-1) values.
char* ShortLine(const LineGeometry& geometry, const uint8_t* in, int count, char* p) {
  const Tables& tables = ValueTables();
  std::memcpy(p, geometry.prefix, geometry.prefix_size);
  p += geometry.prefix_size;
  for (int item = 0; item < count; ++item, in += geometry.item_bytes) {
    if (geometry.item_bytes == 1) {
      // Copies 5 characters instead of the table's 8, so nothing is written beyond a value even
      // when it is the last of the line.
      std::memcpy(p, &tables.byte_item[in[0]], 5);
      p += 5;
    } else if (geometry.item_bytes == 2) {
      Put4(p, tables.lead[in[1]]);
      Put4(p + 3, tables.tail[in[0]]);
      p += 7;
    } else {
      Put4(p, tables.lead[in[3]]);
      Put2(p + 3, tables.hex[in[2]]);
      Put2(p + 5, tables.hex[in[1]]);
      Put4(p + 7, tables.tail[in[0]]);
      p += 11;
    }
  }
  // Turns the last "," into the carriage return. With a count of 0 this would hit the prefix's
  // final space instead, which is why the callers must pass at least one value.
  p[-1] = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

// Lists the selected range as full lines and then one short line for the rest. A read failure is
// returned; a write failure ends the work early but is not in the result, so it has to be looked
// up in `out`.
FileResult WholeFileBody(const ListingOptions& options, ListingInput& input, int64_t length, BufferedWriter& out) {
  const LineGeometry* geometry = GeometryOf(options.ConvertingType);
  if (geometry == nullptr) return {};
  const ListedRange range = RangeOf(options, length);
  const WholeFileCounts counts = CountWholeFileLines(options.ConvertingType, range.count);
  const int64_t CHECK = counts.CHECK;
  const int REST = static_cast<int>(counts.REST);
  const size_t line_bytes = static_cast<size_t>(geometry->items_per_line * geometry->item_bytes);
  // The prefix, the values with their commas, and one more for the line feed, as the carriage
  // return takes the last comma's place. Bytes: 6 + 14 * 5 + 1 = 77; words: 6 + 10 * 7 + 1 = 77;
  // dwords: 8 + 6 * 11 + 1 = 75.
  const size_t line_chars = static_cast<size_t>(geometry->prefix_size + geometry->items_per_line * (geometry->value_size + 1) + 1);

  // The input is read sequentially in chunks of whole lines.
  constexpr int64_t kChunkLines = 8192;
  // Sized for full lines, so it also holds the remainder, which is shorter than one line. For
  // bytes this is 8192 * 14 = 114688 bytes.
  std::vector<uint8_t> buf(static_cast<size_t>(kChunkLines) * line_bytes);
  int64_t pos = range.start;
  int error = 0;
  for (int64_t i = 0; i < CHECK && !out.failed();) {
    const int64_t lines = std::min(kChunkLines, CHECK - i);
    if (!ReadZeroFilled(input, pos, buf.data(), static_cast<size_t>(lines) * line_bytes, error))
      return {FileFailure::kReadInput, error};
    // Formatted in pieces that fill the output buffer to its end, so that
    // every write but the last is a whole buffer.
    for (int64_t done = 0; done < lines;) {
      int64_t piece = std::min(static_cast<int64_t>(out.Room() / line_chars), lines - done);
      // Not even one line fits into the room left. A piece of 0 would never advance the loop, so
      // as many lines as an empty buffer holds are requested instead.
      if (piece == 0) piece = std::min(static_cast<int64_t>(BufferedWriter::kSize / line_chars), lines - done);
      char* p = out.Reserve(static_cast<size_t>(piece) * line_chars);
      out.Commit(FullLines(*geometry, buf.data() + done * static_cast<int64_t>(line_bytes), piece, p));
      done += piece;
    }
    pos += lines * static_cast<int64_t>(line_bytes);
    i += lines;
  }
  // The remainder is read from `pos`, which the loop has left just behind the last full line.
  if (REST >= 1 && !out.failed()) {
    if (!ReadZeroFilled(input, pos, buf.data(), static_cast<size_t>(REST * geometry->item_bytes), error))
      return {FileFailure::kReadInput, error};
    out.Commit(ShortLine(*geometry, buf.data(), REST, out.Reserve(line_chars + 8)));
  }
  return {};
}

// The caller provides room for `lines` times the line_chars of WholeFileShapeOf; the full-line
// stores stay within that space.
char* FormatWholeFileLines(int8_t type, const uint8_t* in, int64_t lines, char* p) {
  return FullLines(*GeometryOf(type), in, lines, p);
}

char* FormatWholeFileShortLine(int8_t type, const uint8_t* in, int count, char* p) {
  return ShortLine(*GeometryOf(type), in, count, p);
}

// Leaves `shape` untouched when it returns false. Its value_chars includes the comma, unlike
// value_size in the geometry.
bool WholeFileShapeOf(int8_t type, WholeFileShape& shape) {
  const LineGeometry* geometry = GeometryOf(type);
  if (geometry == nullptr) return false;
  shape.item_bytes = geometry->item_bytes;
  shape.items_per_line = geometry->items_per_line;
  shape.line_bytes = geometry->items_per_line * geometry->item_bytes;
  shape.line_chars = geometry->prefix_size + geometry->items_per_line * (geometry->value_size + 1) + 1;
  shape.prefix_chars = geometry->prefix_size;
  shape.value_chars = geometry->value_size + 1;
  return true;
}

std::string_view BlockMarker() { return {"\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10", 10}; }

// The 6 are the line end and " DB "; a value takes 3 characters and a comma, except that the last
// has no comma. Three values make 6 + 4 * 3 - 1 = 17, and an empty row is still 6.
uint64_t BlockRowChars(int64_t count) { return 6 + (count > 0 ? 4 * static_cast<uint64_t>(count) - 1 : 0); }

namespace {

inline char* BlockRow(const uint8_t* row, size_t count, const uint16_t* hex, char* p) {
  std::memcpy(p, "\r\n DB ", 6);
  p += 6;
  // An empty row keeps its bare " DB ", in step with BlockRowChars.
  if (count == 0) return p;
  return PutFourCharValues(row, count, '0', false, hex, p);
}

}  // namespace

char* FormatBlockRow(const uint8_t* row, size_t count, char* p) {
  return BlockRow(row, count, ValueTables().hex.data(), p);
}

// `stride` is the distance in bytes between the starts of two rows, so rows can be taken out of a
// wider picture without copying them first.
char* FormatBlockRows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p) {
  const uint16_t* hex = ValueTables().hex.data();
  for (int64_t y = 0; y < rows; ++y) p = BlockRow(first + y * stride, count, hex, p);
  return p;
}

// WalkBlocks calls the first lambda at the start of a block and the second for its rows. Blocks
// with tile labels are written piece by piece, since their label line is put through `out` between
// the marker and the rows.
FileResult BlockBody(const ListingOptions& options, ListingInput& input, BufferedWriter& out,
                     InputName input_name) {
  const OptionsSettingsRecord& settings = options.OptionsSettings;
  const size_t row_bytes = settings.BlockSize_X > 0 ? static_cast<size_t>(settings.BlockSize_X) : 0;
  const bool tiles = options.TileLabels == 1;
  const std::string name = tiles ? DataName(options, input_name) : std::string();
  const uint64_t row_chars = BlockRowChars(static_cast<int64_t>(row_bytes));
  const uint64_t rows = settings.BlockSize_Y > 0 ? static_cast<uint64_t>(settings.BlockSize_Y) : 0;
  // One reservation per block where a block fits a buffer, else one per
  // row (a row of 9999 values is 40002 bytes).
  const bool per_block = !tiles && BlockMarker().size() + rows * row_chars <= BufferedWriter::kSize;
  char* p = nullptr;  // per block: where the next row goes

  FileResult result = WalkBlocks(
      settings, input,
      [&](int64_t k, int64_t, int64_t) {
        if (per_block) {
          // The previous block is committed when the next one starts, because the row callback
          // does not know which row is the last. Until then its text lies in reserved space, and
          // nothing else may be written to `out`.
          if (p != nullptr) out.Commit(p);
          p = out.Reserve(BlockMarker().size() + rows * row_chars);
          std::memcpy(p, BlockMarker().data(), BlockMarker().size());
          p += BlockMarker().size();
          return !out.failed();
        }
        out.Put(BlockMarker());
        if (tiles) out.Put("\r\n" + LabelLine(Syntax::kClassic, name + "_" + std::to_string(k), TYPE_BYTE));
        return !out.failed();
      },
      [&](const uint8_t* row) {
        if (per_block)
          p = FormatBlockRow(row, row_bytes, p);
        else
          out.Commit(FormatBlockRow(row, row_bytes, out.Reserve(row_chars)));
        return true;
      });
  // The final block has no successor to commit it. This runs before the result is looked at, so
  // rows formatted before a read failure are kept too.
  if (p != nullptr) out.Commit(p);
  // The table refers to the labels of the blocks, so it is left out when the walk did not
  // complete.
  if (result.ok() && tiles) {
    // Widened before multiplying, so the product is formed in 64 bits; a count of zero or less in
    // either direction gives no blocks.
    const int64_t blocks = settings.BlockNumber_X > 0 && settings.BlockNumber_Y > 0
                               ? int64_t{settings.BlockNumber_X} * settings.BlockNumber_Y
                               : 0;
    const bool dd = options.TileTableDD == 1;
    out.Put("\r\n" + LabelLine(Syntax::kClassic, name + "_table", dd ? TYPE_DWORD : TYPE_WORD));
    PutTileTable(Syntax::kClassic, name, blocks, dd, "\r\n", {}, out);
  }
  return result;
}

WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length) {
  const LineGeometry* geometry = GeometryOf(ConvertingType);
  if (geometry == nullptr || length <= 0) return {};
  // Bytes that do not fill a whole value are not counted. A length of 103 as words is 51 values: 5
  // full lines of 10 and a remainder of 1.
  const int64_t items = length / geometry->item_bytes;
  return {items / geometry->items_per_line, items % geometry->items_per_line};
}

// Empty unless VGA or RGB output is chosen, so ListingSize can add its length without a test of
// its own.
std::string PaletteLines(const ListingOptions& options, std::string_view palette) {
  if (options.PaletteOut != PALETTE_VGA && options.PaletteOut != PALETTE_RGB) return {};
  const bool vga = options.PaletteOut == PALETTE_VGA;
  const bool block = options.ConvertingMode == MODE_BLOCK;
  // Three bytes make a colour; one or two left over at the end are ignored.
  const size_t colours = palette.size() / 3;
  // Block lines begin with their line end, whole-file lines end with one.
  const char* start = block ? "\r\n" : "";
  const char* end = block ? "" : "\r\n";
  char line[96];
  std::snprintf(line, sizeof line, "%s; \xFE palette.........: %zu colour%s, %s%s", start, colours,
                colours == 1 ? "" : "s", vga ? "6-bit VGA DAC" : "8-bit RGB", end);
  std::string text = line;
  for (size_t i = 0; i < colours; ++i) {
    unsigned c[3];
    // VGA output drops the low two bits to get from 8 to 6 bits, so FFh becomes 3Fh; RGB keeps the
    // byte. The cast to unsigned comes first, or bytes from 80h up could be shifted as negative
    // numbers.
    for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(palette[3 * i + k]) >> (vga ? 2 : 0);
    if (block)
      std::snprintf(line, sizeof line, "\r\n DB %03x,%03x,%03x", c[0], c[1], c[2]);
    else
      std::snprintf(line, sizeof line, "   DB 0%02xh,0%02xh,0%02xh\r\n", c[0], c[1], c[2]);
    text += line;
  }
  return text;
}

// With a picture, the size is taken as if there were none and then adjusted. The inner call passes
// no picture, so the recursion is one level deep.
uint64_t ListingSize(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
                     const ListingPicture* picture) {
  if (picture != nullptr) {
    // The frame shows the file's size; a whole-file body of indices lists
    // the picture's.
    const bool indices = options.ConvertingMode == MODE_WHOLEFILE && options.ListPixels == 1;
    const int64_t body = indices ? static_cast<int64_t>(picture->pixels.size()) : length;
    uint64_t size = options.ListingSyntax != Syntax::kClassic
                        ? DialectListingSize(options, body, input_name, date, picture->palette)
                        : ListingSize(options, body, input_name, date) + PaletteLines(options, picture->palette).size();
    // The size so far contains a frame that names the picture's length as the file's. This swaps
    // it for the real one: if that is 3 characters shorter, adding 2^64 - 3 wraps round to
    // subtracting 3.
    if (indices)  // modulo 2^64: the difference may be negative
      size += ListingFrame(options, length, input_name, date, body).size() -
              ListingFrame(options, body, input_name, date).size();
    return size;
  }
  if (options.ListingSyntax != Syntax::kClassic) return DialectListingSize(options, length, input_name, date);
  uint64_t size = ListingFrame(options, length, input_name, date).size() + kEndLineSize;
  if (options.ConvertingMode == MODE_WHOLEFILE) {
    if (const LineGeometry* geometry = GeometryOf(options.ConvertingType)) {
      // Counts over the same range as WholeFileBody. For 100 listed bytes there are 7 full lines
      // of 77 characters and a short one of 6 + 2 * 5 + 1 = 17, together 556.
      const WholeFileCounts c = CountWholeFileLines(options.ConvertingType, RangeOf(options, length).count);
      const uint64_t per_value = static_cast<uint64_t>(geometry->value_size + 1);  // with its "," or the CR
      size += static_cast<uint64_t>(c.CHECK) * (geometry->prefix_size + geometry->items_per_line * per_value + 1);
      if (c.REST > 0) size += geometry->prefix_size + static_cast<uint64_t>(c.REST) * per_value + 1;
    }
  } else if (options.ConvertingMode == MODE_BLOCK) {
    const OptionsSettingsRecord& settings = options.OptionsSettings;
    const uint64_t blocks = settings.BlockNumber_X > 0 && settings.BlockNumber_Y > 0
                                ? static_cast<uint64_t>(settings.BlockNumber_X) * static_cast<uint64_t>(settings.BlockNumber_Y)
                                : 0;
    const uint64_t rows = settings.BlockSize_Y > 0 ? static_cast<uint64_t>(settings.BlockSize_Y) : 0;
    const uint64_t x = settings.BlockSize_X > 0 ? static_cast<uint64_t>(settings.BlockSize_X) : 0;
    const uint64_t row = BlockRowChars(static_cast<int64_t>(x));
    // The 10 is the size of BlockMarker. A block of 16 by 16 takes 10 + 16 * 69 = 1114 characters.
    size += blocks * (10 + rows * row);
    if (options.TileLabels == 1) {
      const std::string name = DataName(options, input_name);
      const bool dd = options.TileTableDD == 1;
      // Each block's label line: "NAME_" and its number.
      size += blocks * (2 + LabelLine(Syntax::kClassic, name + "_", TYPE_BYTE).size()) +
              DigitsBelow(static_cast<int64_t>(blocks));
      // The 2 here is the line end put before the label, and the last argument below passes the
      // same length for the table's own lines.
      size += 2 + LabelLine(Syntax::kClassic, name + "_table", dd ? TYPE_DWORD : TYPE_WORD).size();
      size += TileTableSize(Syntax::kClassic, name, static_cast<int64_t>(blocks), dd, 2);
    }
  }
  return size;
}

}  // namespace terevox
