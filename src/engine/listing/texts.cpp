/*
 * Builds the text around a listing's data: the comment frame, label lines, tile address table, C
 * array endings and end line. It also settles which bytes are listed, through PictureLayout,
 * BodyLength, PackPicture and RangeOf. FrameHead puts the opening together from FrameComments and
 * LabelLine. Some functions only compute sizes, and TileTableSize has to agree to the character
 * with what PutTileTable writes. Frame text is put together in code page 437 and converted once,
 * at the end of FrameComments, for syntaxes that use UTF-8.
 */
#include "engine/listing/texts.h"

#include "pixels/layouts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"

namespace terevox {

namespace {

// "·" is byte FAh.
constexpr char kEndText[] =
    "===============================\xFA"
    "end\xFA"
    "of\xFA"
    "file\xFA"
    "=================================";
// Goes into the frame lines as a raw code page 437 byte and is converted together with the rest of
// the line.
constexpr char kMark = '\xFE';  // "■"

std::string UpperCased(std::string_view name) {
  std::string copy(name);
  // Only ASCII letters change, so the bytes of a multi-byte UTF-8 character stay intact.
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copy;
}

// The name on the input-name line, in the listing's encoding. A name
// without a code page 437 form stays as the file system holds it, bytes
// that are not UTF-8 as "?" so that a UTF-8 listing stays UTF-8; a listing
// in code page 437 shows its bytes as they are.
std::string ShownName(InputName name, bool utf8) {
  // Upper case comes before the conversion, while the name is still in the bytes it was given in.
  const std::string upper = UpperCased(name.bytes);
  if (!utf8) return upper;
  return name.cp437 ? Cp437ToUtf8(upper) : SanitizedUtf8(upper);
}

// Unknown types take the byte's forms.
int IndexOr0(int8_t type) { return std::max(TypeIndex(type), 0); }

// PutTileTable and TileTableSize both divide by this, which keeps the computed line count equal to
// the written one.
constexpr int kTableEntriesPerLine = 8;

}  // namespace

// Lines of C text that close an array and give its length.
std::string CArrayEnd(std::string_view eol_view, std::string_view len_name, int64_t count, bool empty,
                      std::string_view storage) {
  // The length is a constant of its own because the filler 0 gives an empty array one element, so
  // sizeof could not tell that it is empty.
  std::string text;
  const std::string eol(eol_view);
  if (empty) text += "  0," + eol;  // C has no empty array; the length says 0
  text += "};" + eol;
  text += std::string(storage) + "const size_t " + std::string(len_name) + " = " + std::to_string(static_cast<long long>(count)) + ";" + eol;
  return text;
}

WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length) {
  const int t = TypeIndex(ConvertingType);
  if (t < 0 || length <= 0) return {};
  const ItemGeometry& items = ItemsOf(t);
  // Bytes at the end that do not fill an item are not counted. With 2-byte items, 8 to a line, 35
  // bytes make 17 items: 2 full lines and 1 item over.
  const int64_t n = length / items.bytes;
  return {n / items.per_line, n % items.per_line};
}

const pixels::Layout* PictureLayout(const ListingOptions& options, const ListingPicture* picture) {
  // A nullptr means the pixels are not packed into another layout. Refusing a width of 0 or less
  // here also protects BodyLength and PackPicture, which divide by the width.
  if (picture == nullptr || options.ConvertingMode != MODE_WHOLEFILE || options.ListPixels != 1 ||
      options.PixelLayout.kind == pixels::LayoutKind::kChunky || picture->width <= 0)
    return nullptr;
  return &pixels::LayoutFor(options.PixelLayout);
}

int64_t BodyLength(const ListingOptions& options, int64_t length, const ListingPicture* picture) {
  // Without a picture, or when its pixels are not what is listed, the body is the file itself.
  if (picture == nullptr || (options.ConvertingMode != MODE_BLOCK && options.ListPixels != 1)) return length;
  const auto pixels = static_cast<int64_t>(picture->pixels.size());
  const pixels::Layout* layout = PictureLayout(options, picture);
  return layout != nullptr ? layout->BlockBytes(picture->width, pixels / picture->width) : pixels;
}

FileResult PackPicture(const ListingOptions& options, const ListingPicture& picture, std::vector<uint8_t>& packed) {
  // The layout is dereferenced without a test, so call this only when PictureLayout gives one for
  // the same options and picture.
  const pixels::Layout& layout = *PictureLayout(options, &picture);
  const int64_t width = picture.width, height = static_cast<int64_t>(picture.pixels.size()) / width;
  // The extra byte keeps the vector from being empty, so data() is a real pointer even if the
  // packed size is 0. It is dropped again on success and stays after a failure.
  packed.resize(static_cast<size_t>(layout.BlockBytes(width, height)) + 1);
  pixels::PixelFault fault;
  if (layout.Pack(reinterpret_cast<const uint8_t*>(picture.pixels.data()), width, width, height, packed.data(),
                  &fault)) {
    packed.pop_back();
    return {};
  }
  FileResult failed{FileFailure::kPixel, 0};
  // Passes on the position and colour of the pixel that did not fit, with the layout's bit count
  // for the message.
  failed.pixel = {fault.x, fault.y, fault.colour, layout.Bits(), 0};
  return failed;
}

ListedRange RangeOf(const ListingOptions& options, int64_t length) {
  ListedRange r;
  r.count = length;
  // A negative offset or length means the option was not given; with neither set, the whole length
  // is listed and the range is not mentioned in the frame.
  if (options.ConvertingMode != MODE_WHOLEFILE || (options.ListOffset < 0 && options.ListLength < 0)) return r;
  r.shown = true;
  r.start = std::max<int64_t>(options.ListOffset, 0);
  // A start past the end is moved to the end, so the count becomes 0 and not negative, and `fits`
  // records that the request was not met.
  if (r.start > length) {
    r.fits = false;
    r.start = length;
  }
  r.count = length - r.start;
  if (options.ListLength >= 0) {
    // The wanted length is compared with what remains after the start, which avoids adding two
    // large numbers. For 100 bytes, offset 90 and length 20, the count stays 10 and `fits` turns
    // false.
    if (options.ListLength > r.count) r.fits = false;
    else r.count = options.ListLength;
  }
  return r;
}

std::string DataName(const ListingOptions& options, InputName input_name) {
  // A label given by the user is returned as it is; only a derived one is made to fit the syntax.
  if (!options.ASM_LabelName.empty()) return options.ASM_LabelName;
  // From the name as typed, as `xxd -i` does: code page 437 bytes are
  // read back into UTF-8, a name without that form is its own bytes.
  return DeriveName(options.ListingSyntax,
                    input_name.cp437 ? Cp437ToUtf8(input_name.bytes) : std::string(input_name.bytes));
}

std::vector<std::string> FrameComments(const ListingOptions& options, int64_t length, InputName input_name,
                                       const ListingDate& date, int64_t body_length,
                                       const std::vector<std::string>& more) {
  std::vector<std::string> lines;
  const std::string rule(77, '=');
  char line[160];
  lines.push_back(rule);
  lines.push_back(std::string(" converted using Terevox, version ") + kVersionText);
  // Remembers where the input name belongs, since the name is appended only after the other text
  // has been converted.
  const size_t name_line = lines.size();
  if (options.R_FileName == 1) lines.push_back(std::string(" ") + kMark + " inputfile.......: ");
  if (options.R_FileSize == 1) {
    // The file's size, or the part listed, counted as the body counts.
    const int64_t listed = body_length >= 0 ? body_length : length;
    // A body of 1000 bytes listed from 200 for 100 reads "100 byte (at 200 of 1000)". Without a
    // range the line gives the file's length, even if the body's differs.
    const ListedRange range = RangeOf(options, listed);
    std::snprintf(line, sizeof line, " %c input-filesize..: %lld byte", kMark,
                  static_cast<long long>(range.shown ? range.count : length));
    std::string text = line;
    if (range.shown) {
      std::snprintf(line, sizeof line, " (at %lld of %lld)", static_cast<long long>(range.start),
                    static_cast<long long>(listed));
      text += line;
    }
    lines.push_back(text);
  }
  if (options.R_Date == 1) {
    std::snprintf(line, sizeof line, " %c date............: %02d/%02d/%04d", kMark, date.month, date.day, date.year);
    lines.push_back(line);
  }
  if (options.ConvertingMode == MODE_BLOCK && options.R_BlkInfo == 1) {
    const OptionsSettingsRecord& o = options.OptionsSettings;
    std::snprintf(line, sizeof line, " %c blocksize[x/y]..: %04d/%04d", kMark, o.BlockSize_X, o.BlockSize_Y);
    lines.push_back(line);
    std::snprintf(line, sizeof line, " %c blocknumber[x/y]: %04d/%04d", kMark, o.BlockNumber_X, o.BlockNumber_Y);
    lines.push_back(line);
    std::snprintf(line, sizeof line, " %c blockspace......: %04d", kMark, o.BlockSpace);
    lines.push_back(line);
    if (options.PixelLayout.kind != pixels::LayoutKind::kChunky)
      lines.push_back(std::string(" ") + kMark + " layout..........: " +
                      pixels::DescribeLayout(options.PixelLayout, o.BlockSize_X, o.BlockSize_Y));
  }
  for (const std::string& text : more) lines.push_back(std::string(" ") + kMark + " " + text);
  lines.push_back(rule + " ");
  const bool utf8 = !SyntaxOf(options.ListingSyntax).cp437;
  if (utf8)
    for (std::string& text : lines) text = Cp437ToUtf8(text);
  // ShownName already returns the listing's encoding; added before the loop above, a UTF-8 name
  // would be converted a second time.
  if (options.R_FileName == 1) lines[name_line] += ShownName(input_name, utf8);
  return lines;
}

// The literal is split after each \xFA because a hex escape runs on through every hex digit that
// follows, and the "e" of "end" and the "f" of "file" are such digits.
std::string_view EndComment() { return kEndText; }

std::string LabelLine(Syntax syntax, std::string_view name, int8_t type) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  // For a word type and the name "pic" the forms are "pic LABEL WORD", "pic:" and "const uint16_t
  // pic[] = {". The C form leaves its brace open for CArrayEnd to close.
  switch (s.label) {
    case LabelForm::kLabelDirective: {
      static constexpr const char* kEndings[] = {" BYTE", " WORD", " DWORD"};
      return std::string(name) + " LABEL" + kEndings[IndexOr0(type)];
    }
    case LabelForm::kColon: return std::string(name) + ":";
    case LabelForm::kCArray:
      return std::string("const ") + s.directive[IndexOr0(type)] + " " + std::string(name) + "[] = {";
  }
  return {};
}

uint64_t Digits(int64_t n) {
  // The minus sign counts as a character, so -120 gives 4.
  uint64_t digits = n < 0 ? 2 : 1;
  // Negating in unsigned arithmetic also works for the smallest int64_t, which has no positive
  // counterpart.
  for (uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); u >= 10; u /= 10) ++digits;
  return digits;
}

uint64_t DigitsBelow(int64_t n) {
  // Adds up the digits of 0 to n - 1, one decimal length at a time. For n = 12 that is 1 for the
  // zero, 9 for 1 to 9 and 2 * 2 for 10 and 11, together 14.
  uint64_t sum = n > 0 ? 1 : 0;  // 0
  for (int64_t low = 1, digits = 1; low < n; low *= 10, ++digits) {
    const int64_t high = low > INT64_MAX / 10 ? INT64_MAX : low * 10;
    sum += static_cast<uint64_t>(std::min(n, high) - low) * static_cast<uint64_t>(digits);
  }
  return sum;
}

namespace {

std::string_view TablePrefix(const SyntaxInfo& s, bool dd) {
  // Outside C an entry takes a dword line with `dd` and a word line without it, never a byte line.
  return s.label == LabelForm::kCArray ? "  " : s.line_prefix[dd ? 2 : 1];
}

}  // namespace

void PutTileTable(Syntax syntax, std::string_view name, int64_t blocks, bool dd, std::string_view before,
                  std::string_view after, BufferedWriter& out, std::string_view suffix) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  const std::string_view prefix = TablePrefix(s, dd);
  std::string line;
  // Each pass writes one line, so 20 blocks give lines of 8, 8 and 4 entries, and 0 blocks write
  // nothing.
  for (int64_t k = 0; k < blocks; k += kTableEntriesPerLine) {
    line.assign(before);
    line += prefix;
    for (int64_t j = k; j < std::min(blocks, k + kTableEntriesPerLine); ++j) {
      if (j > k) line += ',';
      line += name;
      line += '_';
      line += std::to_string(static_cast<long long>(j));
      line += suffix;
    }
    if (s.keep_last_comma) line += ',';
    line += after;
    out.Put(line);
  }
}

uint64_t TileTableSize(Syntax syntax, std::string_view name, int64_t blocks, bool dd, size_t line_end_chars,
                       std::string_view suffix) {
  if (blocks <= 0) return 0;
  const SyntaxInfo& s = SyntaxOf(syntax);
  const auto entries = static_cast<uint64_t>(blocks);
  // Rounds up, so a partly filled last line counts too. In NASM, 20 word entries named "pic"
  // without a suffix and with one line end character take 3 * 7 for the lines, 20 * 4 for the
  // names, 30 digits and 17 commas: 148.
  const uint64_t lines = (entries + kTableEntriesPerLine - 1) / kTableEntriesPerLine;
  // Each line: its line end, prefix and last comma; each entry: "NAME_",
  // its digits and the comma before it but the first.
  return lines * (line_end_chars + TablePrefix(s, dd).size() + (s.keep_last_comma ? 1 : 0)) +
         entries * (name.size() + 1 + suffix.size()) + DigitsBelow(blocks) + (entries - lines);
}

std::string FrameHead(const ListingOptions& options, const ValueFormat& values, int64_t length, InputName input_name,
                      const ListingDate& date, int64_t body_length, std::string_view name, bool c_null,
                      const std::vector<std::string>& more) {
  const SyntaxInfo& s = values.syntax();
  const std::string eol(values.eol());
  const bool c = s.label == LabelForm::kCArray, block = options.ConvertingMode == MODE_BLOCK;
  const bool label = options.R_LabelName == 1, tiles = block && options.TileLabels == 1;
  // The map has labels of its own (and words need uint16_t) with --no-label too.
  const bool map = block && options.TileMap == 1;
  std::string head;
  for (const std::string& text : FrameComments(options, length, input_name, date, body_length, more))
    head += values.Encoded(text);
  head += eol;
  // stddef.h brings size_t and NULL, stdint.h the uint16_t and uint32_t that LabelLine may write.
  if (c && (label || tiles || map)) head += "#include <stddef.h>" + eol + "#include <stdint.h>" + eol + eol;
  // This branch returns before `name` and `c_null` are used, so neither affects a syntax that
  // keeps its label as stored.
  if (s.label_as_stored) {
    // The classic label line: the name as stored and the type option, an
    // unknown type naming none.
    if (!label) return head;
    if (TypeIndex(options.ConvertingType) < 0) return head + options.ASM_LabelName + " LABEL";
    return head + LabelLine(s.syntax, options.ASM_LabelName, options.ConvertingType) + eol;
  }
  // C: with tile labels each block is its own array.
  const ConvertingTypeCode type = block ? TYPE_BYTE : options.ConvertingType;
  const std::string storage(values.c_storage());
  // A null pointer and a zero length stand in for the array. This comes before the label test, so
  // the two lines appear without a label option too.
  if (c_null)
    head += storage + "const " + s.directive[IndexOr0(type)] + " *const " + std::string(name) + " = NULL;" + eol +
            storage + "const size_t " + std::string(name) + "_len = 0;" + eol;
  else if (label && !(c && tiles))
    head += storage + LabelLine(s.syntax, name, type) + eol;
  return head;
}

std::string EndOfFileLine(const ValueFormat& values) {
  std::string end = values.Comment(EndComment());
  // Takes off the line end that Comment has put after the text, so the listing stops right at the
  // comment. The line end put in front below is kept in either case.
  if (!values.syntax().end_line_ends) end.resize(end.size() - values.eol().size());
  return std::string(values.eol()) + end;
}

}  // namespace terevox
