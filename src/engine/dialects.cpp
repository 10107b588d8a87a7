#include "engine/dialects.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "engine/blocks.h"
#include "engine/format.h"
#include "engine/four_char_values.h"

namespace terevox {

namespace {

// "·" is byte FAh.
constexpr char kEndText[] =
    "===============================\xFA"
    "end\xFA"
    "of\xFA"
    "file\xFA"
    "=================================";
constexpr char kMark = '\xFE';  // "■"

// Raises the ASCII letters only, whatever the locale; bytes from 80h up, such as accented letters
// in code page 437, stay as they are.
std::string UpperCased(std::string_view name) {
  std::string copy(name);
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copy;
}

// The name on the input-name line, in the listing's encoding. A name
// without a code page 437 form stays as the file system holds it, bytes
// that are not UTF-8 as "?" so that a UTF-8 listing stays UTF-8; a listing
// in code page 437 shows its bytes as they are.
std::string ShownName(InputName name, bool utf8) {
  const std::string upper = UpperCased(name.bytes);
  if (!utf8) return upper;
  return name.cp437 ? Cp437ToUtf8(upper) : SanitizedUtf8(upper);
}

// A type that is neither word nor dword counts as byte, here and in the two functions below, so
// that the three agree on one line shape.
int ItemBytes(int8_t type) { return type == TYPE_WORD ? 2 : type == TYPE_DWORD ? 4 : 1; }
// A full line takes 14, 20 or 24 input bytes (14 x 1, 10 x 2, 6 x 4). CountWholeFileLines has to
// split by the same item counts, since Layout rebuilds the total as CHECK * ItemsPerLine + REST.
int ItemsPerLine(int8_t type) { return type == TYPE_WORD ? 10 : type == TYPE_DWORD ? 6 : 14; }
// The type's place in the per-type arrays: line_prefix and directive of the syntax and the endings
// in LabelLine, which share the order byte, word, dword.
int TypeIndex(int8_t type) { return type == TYPE_WORD ? 1 : type == TYPE_DWORD ? 2 : 0; }

constexpr int kTableEntriesPerLine = 8;

// One run's syntax: line end, comment form and value tables. A value is
// prefix, hex digits, suffix; each table entry holds one piece with its full
// width, so that a value is a few stores whatever the syntax.
class Dialect {
 public:
  explicit Dialect(const ListingOptions& options)
      : s_(SyntaxOf(options.ListingSyntax)), eol_(options.CrLf == 1 || s_.crlf ? "\r\n" : "\n") {
    const char* digits = s_.upper_digits ? "0123456789ABCDEF" : "0123456789abcdef";
    const std::string prefix = s_.value_prefix, suffix = s_.value_suffix;
    affix_w_ = prefix.size() + suffix.size();
    lead_w_ = prefix.size() + 2;
    tail_w_ = 2 + suffix.size() + 1;
    item_w_ = prefix.size() + 2 + suffix.size() + 1;
    four_char_ = prefix.size() == 1 && suffix.empty() && !s_.keep_last_comma;
    for (int b = 0; b < 256; ++b) {
      const std::string hex = {digits[b >> 4], digits[b & 15]};
      const std::string item = prefix + hex + suffix + ",", lead = prefix + hex, tail = hex + suffix + ",";
      char buf[8] = {};
      std::memcpy(buf, item.data(), item.size());
      std::memcpy(&item_[b], buf, 8);
      std::memset(buf, 0, sizeof buf);
      std::memcpy(buf, lead.data(), lead.size());
      std::memcpy(&lead_[b], buf, 4);
      std::memset(buf, 0, sizeof buf);
      std::memcpy(buf, tail.data(), tail.size());
      std::memcpy(&tail_[b], buf, 4);
      std::memcpy(&hex_[b], hex.data(), 2);
    }
  }

  const SyntaxInfo& syntax() const { return s_; }
  std::string_view eol() const { return eol_; }

  // Characters of one value with its "," for items of `bytes` bytes.
  size_t ValueWidth(int bytes) const { return affix_w_ + 2 * static_cast<size_t>(bytes) + 1; }

  // A comment line (with its line end) of a code page 437 text.
  std::string Comment(std::string_view text) const { return s_.cp437 ? Encoded(text) : Encoded(Cp437ToUtf8(text)); }

  // The same of a text already in the listing's encoding.
  std::string Encoded(std::string_view text) const {
    std::string body(text);
    std::string close = s_.comment_close;
    if (s_.syntax == Syntax::kC) {
      // A name may hold "*/", which would end the comment early, or "/*",
      // which compilers warn of inside a comment.
      for (const auto& [from, to] : {std::pair{"*/", "* /"}, std::pair{"/*", "/ *"}})
        for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at)) body.replace(at, 2, to);
      if (!body.empty() && body.back() == ' ' && !close.empty() && close[0] == ' ') close.erase(0, 1);
    }
    return s_.comment_open + body + close + eol_;
  }

  // Writes `count` items of `bytes` bytes each from `in` at p, each with its
  // ","; returns the end.
  char* Values(const uint8_t* in, size_t count, int bytes, char* p) const {
    if (bytes == 1) {
      // Each store writes 8 bytes but p moves on by item_w_ only, so the next store covers the
      // padding of the last. The final one runs over: with an item width of 5 it passes the end by
      // 3 bytes, for which the caller must leave room.
      for (size_t k = 0; k < count; ++k, p += item_w_) std::memcpy(p, &item_[in[k]], 8);
    } else if (bytes == 2) {
      // The input is little-endian and the listing writes the highest digits first: the bytes 34h
      // 12h with prefix 0x become lead 0x12 and tail 34, read together as 0x1234. The lead has to
      // be stored first, because with a shorter prefix its 4 bytes reach into the tail's place.
      for (size_t k = 0; k < count; ++k, in += 2) {
        std::memcpy(p, &lead_[in[1]], 4);
        std::memcpy(p + lead_w_, &tail_[in[0]], 4);
        p += lead_w_ + tail_w_;
      }
    } else {
      // The bytes 78h 56h 34h 12h become 0x12, 34, 56 and 78, joined to 0x12345678. Storing from
      // left to right lets each piece cover the padding of the piece before it.
      for (size_t k = 0; k < count; ++k, in += 4) {
        std::memcpy(p, &lead_[in[3]], 4);
        std::memcpy(p + lead_w_, &hex_[in[2]], 2);
        std::memcpy(p + lead_w_ + 2, &hex_[in[1]], 2);
        std::memcpy(p + lead_w_ + 4, &tail_[in[0]], 4);
        p += lead_w_ + 4 + tail_w_;
      }
    }
    return p;
  }

  // A line of `count` (>= 1) byte values after its prefix, with its end.
  char* ByteValuesLine(const uint8_t* in, size_t count, char* p) const {
    if (!four_char_) return EndLine(Values(in, count, 1, p));
    p = PutFourCharValues(in, count, s_.value_prefix[0], s_.upper_digits, hex_.data(), p);
    p[0] = eol_[0];  // (stored by hand: a copy of one or two bytes was a library call)
    if (eol_.size() > 1) p[1] = eol_[1];
    return p + eol_.size();
  }

  // Ends a data line after its values: the last "," goes (C keeps it), the
  // line end follows.
  char* EndLine(char* p) const {
    // Counts on at least one value before it: after a bare prefix the step back would take the
    // prefix's last character instead of a comma.
    if (!s_.keep_last_comma) --p;
    std::memcpy(p, eol_.data(), eol_.size());
    return p + eol_.size();
  }

  // One data line of `count` (>= 1) items of `bytes` bytes, in pieces that
  // fit the output buffer.
  void Line(std::string_view prefix, const uint8_t* in, size_t count, int bytes, BufferedWriter& out) const {
    constexpr size_t kPiece = 16384;
    const size_t w = ValueWidth(bytes);
    // The room includes the last comma, the line end and 8 bytes for the stores that pass the last
    // value. A row of 20000 items goes out as one piece of 16384 and one of 3616.
    char* p = out.Reserve(prefix.size() + std::min(kPiece, count) * w + eol_.size() + 8);
    std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    for (size_t done = 0;;) {
      const size_t n = std::min(kPiece, count - done);
      p = Values(in + done * static_cast<size_t>(bytes), n, bytes, p);
      done += n;
      if (done == count) break;
      // A piece is committed without a line end, and its last comma stays because more values
      // follow. The next Reserve gives a new p, so the old one must not be carried on.
      out.Commit(p);
      p = out.Reserve(std::min(kPiece, count - done) * w + eol_.size() + 8);
    }
    out.Commit(EndLine(p));
  }

 private:
  const SyntaxInfo& s_;
  std::string eol_;
  size_t affix_w_ = 0, lead_w_ = 0, tail_w_ = 0, item_w_ = 0;
  bool four_char_ = false;  // byte values of one character, two digits, ","
  // Indexed by byte value: item_ is a complete byte item, lead_ the highest byte of a word or
  // dword with the prefix, hex_ a middle byte of a dword, tail_ the lowest byte with suffix and
  // comma.
  std::array<uint64_t, 256> item_{};
  std::array<uint32_t, 256> lead_{};
  std::array<uint32_t, 256> tail_{};
  std::array<uint16_t, 256> hex_{};
};

std::string Number(int64_t n) { return std::to_string(static_cast<long long>(n)); }

// Writes CHECK full lines and then one short line for the REST items. The result reports read
// failures only; a failed writer just ends the loop early, and the caller has to ask the writer
// for it.
FileResult WholeFile(const Dialect& d, const ListingOptions& options, ListingInput& input, const ListedRange& range,
                     BufferedWriter& out) {
  const int bytes = ItemBytes(options.ConvertingType);
  const int n = ItemsPerLine(options.ConvertingType);
  const std::string_view prefix = d.syntax().line_prefix[TypeIndex(options.ConvertingType)];
  const WholeFileCounts counts = CountWholeFileLines(options.ConvertingType, range.count);
  const size_t line_bytes = static_cast<size_t>(n * bytes);
  // An upper bound, not the exact width: it counts the last comma even where EndLine drops it.
  const size_t line_chars = prefix.size() + static_cast<size_t>(n) * d.ValueWidth(bytes) + d.eol().size();

  // Read in chunks of whole lines, formatted in pieces that fit the buffer.
  constexpr int64_t kChunkLines = 8192, kPieceLines = 1024;
  // At most 8192 x 24 = 196608 bytes, so memory does not grow with the file. The short last line
  // is read into the same buffer.
  std::vector<uint8_t> buf(static_cast<size_t>(kChunkLines) * line_bytes);
  int64_t pos = range.start;
  int error = 0;
  for (int64_t i = 0; i < counts.CHECK && !out.failed();) {
    const int64_t lines = std::min(kChunkLines, counts.CHECK - i);
    if (!ReadZeroFilled(input, pos, buf.data(), static_cast<size_t>(lines) * line_bytes, error))
      return {FileFailure::kReadInput, error};
    for (int64_t done = 0; done < lines;) {
      const int64_t piece = std::min(kPieceLines, lines - done);
      // The 8 extra bytes are for the last line of the piece; the excess stores of the lines
      // before it fall where the next line is written.
      char* p = out.Reserve(static_cast<size_t>(piece) * line_chars + 8);
      const uint8_t* in = buf.data() + static_cast<size_t>(done) * line_bytes;
      for (int64_t k = 0; k < piece; ++k, in += line_bytes) {
        std::memcpy(p, prefix.data(), prefix.size());
        p = d.EndLine(d.Values(in, static_cast<size_t>(n), bytes, p + prefix.size()));
      }
      out.Commit(p);
      done += piece;
    }
    pos += lines * static_cast<int64_t>(line_bytes);
    i += lines;
  }
  // By now pos stands behind the last full line. A REST of 0 must not reach Line, which needs at
  // least one item.
  if (counts.REST >= 1 && !out.failed()) {
    if (!ReadZeroFilled(input, pos, buf.data(), static_cast<size_t>(counts.REST * bytes), error))
      return {FileFailure::kReadInput, error};
    d.Line(prefix, buf.data(), static_cast<size_t>(counts.REST), bytes, out);
  }
  return {};
}

// Lines of C text that close an array and give its length.
std::string CArrayEnd(const Dialect& d, std::string_view len_name, int64_t count, bool empty) {
  std::string text;
  const std::string eol(d.eol());
  if (empty) text += "  0," + eol;  // C has no empty array; the length says 0
  text += "};" + eol;
  text += "const size_t " + std::string(len_name) + " = " + Number(count) + ";" + eol;
  return text;
}

}  // namespace

// Cuts the wanted range to the data there is and clears fits when it had to cut. Of 100 bytes,
// offset 90 with length 20 gives start 90 and count 10, not fitting; offset 120 gives start 100
// and count 0, not fitting; offset 100 alone fits with count 0. A negative offset counts as 0 and
// a negative length as up to the end. Outside whole-file mode the range is always the full length.
ListedRange RangeOf(const ListingOptions& options, int64_t length) {
  ListedRange r;
  r.count = length;
  if (options.ConvertingMode != MODE_WHOLEFILE || (options.ListOffset < 0 && options.ListLength < 0)) return r;
  r.shown = true;
  r.start = std::max<int64_t>(options.ListOffset, 0);
  if (r.start > length) {
    r.fits = false;
    r.start = length;
  }
  r.count = length - r.start;
  if (options.ListLength >= 0) {
    if (options.ListLength > r.count) r.fits = false;
    else r.count = options.ListLength;
  }
  return r;
}

std::string DataName(const ListingOptions& options, InputName input_name) {
  const size_t n = strnlen(options.ASM_LabelName, sizeof options.ASM_LabelName);
  if (n > 0) return std::string(options.ASM_LabelName, n);
  // From the name as typed, as `xxd -i` does: code page 437 bytes are
  // read back into UTF-8, a name without that form is its own bytes.
  return DeriveName(options.ListingSyntax,
                    input_name.cp437 ? Cp437ToUtf8(input_name.bytes) : std::string(input_name.bytes));
}

std::vector<std::string> FrameComments(const ListingOptions& options, int64_t length, InputName input_name,
                                       const ListingDate& date, int64_t body_length) {
  std::vector<std::string> lines;
  const std::string rule(77, '=');
  char line[160];
  lines.push_back(rule);
  lines.push_back(std::string(" converted using Terevox, version ") + kVersionText);
  const size_t name_line = lines.size();
  if (options.R_FileName == 1) lines.push_back(std::string(" ") + kMark + " inputfile.......: ");
  if (options.R_FileSize == 1) {
    // The file's size, or the part listed, counted as the body counts.
    const int64_t listed = body_length >= 0 ? body_length : length;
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
  }
  lines.push_back(rule + " ");
  const bool utf8 = !SyntaxOf(options.ListingSyntax).cp437;
  if (utf8)
    for (std::string& text : lines) text = Cp437ToUtf8(text);
  if (options.R_FileName == 1) lines[name_line] += ShownName(input_name, utf8);
  return lines;
}

// The text is built from pieces split after each FAh because a hex escape takes in every hex digit
// behind it, and the e of end and the f of file are such digits.
std::string_view EndComment() { return kEndText; }

// Returns the line without its line end, which the caller adds. The C form opens an array, so
// whoever writes it must also write the closing line, through CArrayEnd or Layout's block_close_.
std::string LabelLine(Syntax syntax, std::string_view name, int8_t type) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  switch (s.label) {
    case LabelForm::kLabelDirective: {
      static constexpr const char* kEndings[] = {" BYTE", " WORD", " DWORD"};
      return std::string(name) + " LABEL" + kEndings[TypeIndex(type)];
    }
    case LabelForm::kColon: return std::string(name) + ":";
    case LabelForm::kCArray:
      return std::string("const ") + s.directive[TypeIndex(type)] + " " + std::string(name) + "[] = {";
  }
  return {};
}

// Digits of every k in [0, n).
uint64_t DigitsBelow(int64_t n) {
  uint64_t sum = n > 0 ? 1 : 0;  // 0
  // Goes by powers of ten, so large n cost few steps. For n = 16: 1 for the 0, 9 x 1 for 1 to 9
  // and 6 x 2 for 10 to 15, together 22.
  for (int64_t low = 1, digits = 1; low < n; low *= 10, ++digits) {
    const int64_t high = low > INT64_MAX / 10 ? INT64_MAX : low * 10;
    sum += static_cast<uint64_t>(std::min(n, high) - low) * static_cast<uint64_t>(digits);
  }
  return sum;
}

namespace {

std::string_view TablePrefix(const SyntaxInfo& s, bool dd) {
  return s.label == LabelForm::kCArray ? "  " : s.line_prefix[dd ? 2 : 1];
}

}  // namespace

void PutTileTable(Syntax syntax, std::string_view name, int64_t blocks, bool dd, std::string_view before,
                  std::string_view after, BufferedWriter& out) {
  const SyntaxInfo& s = SyntaxOf(syntax);
  const std::string_view prefix = TablePrefix(s, dd);
  std::string line;
  for (int64_t k = 0; k < blocks; k += kTableEntriesPerLine) {
    line.assign(before);
    line += prefix;
    for (int64_t j = k; j < std::min(blocks, k + kTableEntriesPerLine); ++j) {
      if (j > k) line += ',';
      line += name;
      line += '_';
      line += Number(j);
    }
    if (s.keep_last_comma) line += ',';
    line += after;
    out.Put(line);
  }
}

uint64_t TileTableSize(Syntax syntax, std::string_view name, int64_t blocks, bool dd, size_t line_end_chars) {
  if (blocks <= 0) return 0;
  const SyntaxInfo& s = SyntaxOf(syntax);
  const auto entries = static_cast<uint64_t>(blocks);
  const uint64_t lines = (entries + kTableEntriesPerLine - 1) / kTableEntriesPerLine;
  // Each line: its line end, prefix and last comma; each entry: "NAME_",
  // its digits and the comma before it but the first.
  return lines * (line_end_chars + TablePrefix(s, dd).size() + (s.keep_last_comma ? 1 : 0)) +
         entries * (name.size() + 1) + DigitsBelow(blocks) + (entries - lines);
}

namespace {

// The texts around the data lines, shared by the writer and the size.
class Layout {
 public:
  Layout(const ListingOptions& options, int64_t length, InputName input_name)
      : o_(options),
        d_(options),
        s_(d_.syntax()),
        eol_(d_.eol()),
        c_(s_.label == LabelForm::kCArray),
        block_(options.ConvertingMode == MODE_BLOCK),
        tiles_(block_ && options.TileLabels == 1),
        label_(options.R_LabelName == 1),
        name_(label_ || tiles_ ? DataName(options, input_name) : std::string()) {
    const OptionsSettingsRecord& g = options.OptionsSettings;
    row_bytes_ = g.BlockSize_X > 0 ? g.BlockSize_X : 0;
    rows_ = g.BlockSize_Y > 0 ? g.BlockSize_Y : 0;
    blocks_ = g.BlockNumber_X > 0 && g.BlockNumber_Y > 0 ? int64_t{g.BlockNumber_X} * g.BlockNumber_Y : 0;
    step_x_ = int64_t{g.BlockSize_X} + g.BlockSpace;
    step_y_ = int64_t{g.BlockSize_Y} + g.BlockSpace;
    if (block_) {
      items_ = blocks_ * row_bytes_ * rows_;
    } else {
      const WholeFileCounts counts = CountWholeFileLines(o_.ConvertingType, RangeOf(o_, length).count);
      items_ = counts.CHECK * ItemsPerLine(o_.ConvertingType) + counts.REST;
    }
    // C has no empty array: no data is a null pointer (and a length of 0).
    c_array_ = c_ && label_ && !tiles_;
    c_null_ = c_array_ && items_ == 0;
    // The block comment and tile label around their numbers (ASCII, so the
    // same in every encoding).
    const std::string comment = d_.Comment(" block \x01 (x \x01, y \x01)");
    block_open_ = comment.substr(0, comment.find('\x01'));
    block_shut_ = comment.substr(comment.rfind('\x01') + 1);
    if (tiles_) {
      const std::string tile = LabelLine(s_.syntax, name_ + "_\x01", TYPE_BYTE) + eol_;
      tile_open_ = tile.substr(0, tile.find('\x01'));
      tile_shut_ = tile.substr(tile.find('\x01') + 1);
    }
    if (c_ && tiles_) block_close_ = std::string(row_bytes_ == 0 || rows_ == 0 ? "  0," + eol_ : "") + "};" + eol_;
  }

  const Dialect& dialect() const { return d_; }
  int NumberCount() const { return tiles_ ? 2 : 1; }  // block numbers in a block's head
  int64_t row_bytes() const { return row_bytes_; }
  int64_t rows() const { return rows_; }
  int64_t blocks() const { return blocks_; }

  // The frame, and the C headers and label line that open the data.
  std::string Head(int64_t length, InputName input_name, const ListingDate& date,
                   int64_t body_length = -1) const {
    std::string head;
    for (const std::string& text : FrameComments(o_, length, input_name, date, body_length)) head += d_.Encoded(text);
    head += eol_;
    if (c_ && (label_ || tiles_)) head += "#include <stddef.h>" + eol_ + "#include <stdint.h>" + eol_ + eol_;
    // C: with tile labels each block is its own array.
    const int8_t type = block_ ? int8_t{TYPE_BYTE} : o_.ConvertingType;
    if (c_null_)
      head += std::string("const ") + s_.directive[TypeIndex(type)] + " *const " + name_ + " = NULL;" + eol_ +
              "const size_t " + name_ + "_len = 0;" + eol_;
    else if (label_ && !(c_ && tiles_))
      head += LabelLine(s_.syntax, name_, type) + eol_;
    return head;
  }

  // After the whole-file lines.
  std::string WholeFileTail() const {
    return c_array_ && !c_null_ ? CArrayEnd(d_, name_ + "_len", items_, false) : std::string();
  }

  // Before block k (band v, block z of the band), at p (BlockHeadRoom
  // bytes): the end of the block before it, the comment, the tile label.
  // Stored directly and sized by counting digits: a small grid has many
  // blocks.
  char* BlockHead(int64_t k, int64_t v, int64_t z, char* p) const {
    // A block is closed by the head of the next one; the last block has no next one, so BlockTail
    // closes it.
    if (k > 0) p = Append(p, block_close_);
    p = Append(p, block_open_);
    // 20 characters hold any int64_t with its sign, so the conversion cannot run out of room.
    p = std::to_chars(p, p + 20, k).ptr;
    p = Append(p, " (x ");
    p = std::to_chars(p, p + 20, z * step_x_).ptr;
    p = Append(p, ", y ");
    p = std::to_chars(p, p + 20, v * step_y_).ptr;
    p = Append(p, block_shut_);
    if (tiles_) {
      p = Append(p, tile_open_);
      p = std::to_chars(p, p + 20, k).ptr;
      p = Append(p, tile_shut_);
    }
    return p;
  }
  // Room that BlockHead may take.
  size_t BlockHeadRoom() const {
    // The 8 stands for the two inner texts of 4 characters, the 4 * 20 for the block number (twice
    // with a tile label), x and y.
    return block_close_.size() + block_open_.size() + block_shut_.size() + tile_open_.size() + tile_shut_.size() + 8 +
           4 * 20;
  }
  // Has to match BlockHead character for character, as DialectBlocks derives its offsets from it.
  // Block 12 at x 34, y 5 without a tile label counts 2 + 4 + 2 + 4 + 1 characters between the
  // opening and closing texts, plus the close of the block before.
  uint64_t BlockHeadSize(int64_t k, int64_t v, int64_t z) const {
    return (k > 0 ? block_close_.size() : 0) + block_open_.size() + Digits(k) * (tiles_ ? 2 : 1) + 4 +
           Digits(z * step_x_) + 4 + Digits(v * step_y_) + block_shut_.size() +
           (tiles_ ? tile_open_.size() + tile_shut_.size() : 0);
  }

  // After the last block: its end, the C array's end, the tile table's
  // label line; then the table, then (C) the table's end.
  std::string BlockTailOpen() const {
    std::string text = blocks_ > 0 ? block_close_ : std::string();
    if (c_array_ && !c_null_) text += CArrayEnd(d_, name_ + "_len", items_, false);
    if (tiles_) {
      if (c_)
        text += "const unsigned char *const " + name_ + "_table[] = {" + eol_;
      else
        text += LabelLine(s_.syntax, name_ + "_table", TileTableDD() ? TYPE_DWORD : TYPE_WORD) + eol_;
    }
    return text;
  }
  std::string BlockTailShut() const {
    return tiles_ && c_ ? CArrayEnd(d_, name_ + "_table_len", blocks_, blocks_ == 0) : std::string();
  }
  void PutBlockTail(BufferedWriter& out) const {
    out.Put(BlockTailOpen());
    if (tiles_) PutTileTable(s_.syntax, name_, blocks_, TileTableDD(), {}, eol_, out);
    out.Put(BlockTailShut());
  }
  uint64_t BlockTailSize() const {
    return BlockTailOpen().size() + (tiles_ ? TileTableSize(s_.syntax, name_, blocks_, TileTableDD(), eol_.size()) : 0) +
           BlockTailShut().size();
  }
  bool tiles() const { return tiles_; }

  // A picture's palette after the data, as PaletteOut asks: a remark line,
  // then one line of R, G, B per colour (C: an array of its own).
  std::string Palette(std::string_view palette, InputName input_name) const {
    if (o_.PaletteOut != PALETTE_VGA && o_.PaletteOut != PALETTE_RGB) return {};
    const bool vga = o_.PaletteOut == PALETTE_VGA;
    const size_t colours = palette.size() / 3;
    char line[96];
    std::snprintf(line, sizeof line, " \xFE palette.........: %zu colour%s, %s", colours, colours == 1 ? "" : "s",
                  vga ? "6-bit VGA DAC" : "8-bit RGB");
    std::string text = d_.Comment(line);
    const std::string name = name_.empty() ? DataName(o_, input_name) : name_;
    if (c_) text += "const unsigned char " + name + "_palette[] = {" + eol_;
    const std::string_view prefix = c_ ? "  " : block_ ? s_.block_prefix : s_.line_prefix[0];
    for (size_t i = 0; i < colours; ++i) {
      uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>(static_cast<uint8_t>(palette[3 * i + k]) >> (vga ? 2 : 0));
      char values[64];
      std::memcpy(values, prefix.data(), prefix.size());
      char* p = d_.EndLine(d_.Values(rgb, 3, 1, values + prefix.size()));
      text.append(values, p);
    }
    if (c_) text += CArrayEnd(d_, name + "_palette_len", static_cast<int64_t>(3 * colours), colours == 0);
    return text;
  }

  std::string End() const {
    std::string end = d_.Comment(EndComment());
    // Some syntaxes want the listing to stop right after the end comment; the line end that
    // Comment added is cut off again.
    if (!s_.end_line_ends) end.resize(end.size() - eol_.size());
    return eol_ + end;
  }

  // The size of a data line of `count` values of `bytes` bytes.
  uint64_t LineSize(std::string_view prefix, int64_t count, int bytes) const {
    // Mirrors EndLine and, like it, needs a count of at least 1. Fourteen byte values of 5
    // characters make 70, less 1 for the dropped comma, plus prefix and line end.
    return prefix.size() + static_cast<uint64_t>(count) * d_.ValueWidth(bytes) - (s_.keep_last_comma ? 0 : 1) +
           eol_.size();
  }

 private:
  static char* Append(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  bool TileTableDD() const { return o_.TileTableDD == 1; }
  static uint64_t Digits(int64_t n) {
    uint64_t digits = n < 0 ? 2 : 1;
    for (uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); u >= 10; u /= 10) ++digits;
    return digits;
  }


  // Members are initialised in the order declared here, and the initialisers build on it: s_ and
  // eol_ read d_, tiles_ reads block_, and name_ reads label_ and tiles_. Moving one above what it
  // reads would use it before it is set.
  const ListingOptions& o_;
  const Dialect d_;
  const SyntaxInfo& s_;
  const std::string eol_;
  const bool c_, block_, tiles_, label_;
  bool c_array_ = false, c_null_ = false;
  int64_t items_ = 0;
  const std::string name_;
  int64_t row_bytes_ = 0, rows_ = 0, blocks_ = 0, step_x_ = 0, step_y_ = 0;
  std::string block_open_, block_shut_, tile_open_, tile_shut_, block_close_;
};

}  // namespace

FileResult DialectListing(const ListingOptions& options, ListingInput& input, int64_t length, int64_t file_length,
                          BufferedWriter& out, InputName input_name, const ListingDate& date,
                          std::string_view palette) {
  const Layout layout(options, length, input_name);
  const Dialect& d = layout.dialect();
  out.Put(layout.Head(file_length, input_name, date, length));
  FileResult result;
  if (options.ConvertingMode == MODE_WHOLEFILE) {
    result = WholeFile(d, options, input, RangeOf(options, length), out);
    if (result.ok()) out.Put(layout.WholeFileTail());
  } else if (options.ConvertingMode == MODE_BLOCK) {
    const size_t row_bytes = static_cast<size_t>(layout.row_bytes());
    const size_t head_room = layout.BlockHeadRoom();
    const std::string_view row_prefix = d.syntax().block_prefix;
    result = WalkBlocks(
        options.OptionsSettings, input,
        [&](int64_t k, int64_t v, int64_t z) {
          out.Commit(layout.BlockHead(k, v, z, out.Reserve(head_room)));
          return !out.failed();
        },
        [&](const uint8_t* bytes) {
          if (row_bytes > 0) d.Line(row_prefix, bytes, row_bytes, 1, out);
          return true;
        });
    if (result.ok()) layout.PutBlockTail(out);
  }
  if (!result.ok()) return result;
  out.Put(layout.Palette(palette, input_name));
  out.Put(layout.End());
  return {};
}

uint64_t DialectListingSize(const ListingOptions& options, int64_t length, InputName input_name,
                            const ListingDate& date, std::string_view palette) {
  const Layout layout(options, length, input_name);
  const SyntaxInfo& s = layout.dialect().syntax();
  uint64_t size = layout.Head(length, input_name, date).size() + layout.Palette(palette, input_name).size() +
                  layout.End().size();
  if (options.ConvertingMode == MODE_WHOLEFILE) {
    const WholeFileCounts counts = CountWholeFileLines(options.ConvertingType, RangeOf(options, length).count);
    const int bytes = ItemBytes(options.ConvertingType), n = ItemsPerLine(options.ConvertingType);
    const std::string_view prefix = s.line_prefix[TypeIndex(options.ConvertingType)];
    size += static_cast<uint64_t>(counts.CHECK) * layout.LineSize(prefix, n, bytes);
    if (counts.REST > 0) size += layout.LineSize(prefix, counts.REST, bytes);
    size += layout.WholeFileTail().size();
  } else if (options.ConvertingMode == MODE_BLOCK) {
    // The blocks' places are known from the digits of their heads.
    const DialectBlocks blocks(options, length, input_name, date);
    size += blocks.BodyChars() + layout.BlockTailSize();
  }
  return size;
}

struct DialectWholeFile::Parts {
  Parts(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date)
      : layout(options, length, input_name),
        d(layout.dialect()),
        prefix(d.syntax().line_prefix[TypeIndex(options.ConvertingType)]),
        head(layout.Head(length, input_name, date)),
        tail(layout.WholeFileTail() + layout.End()) {
    shape.item_bytes = ItemBytes(options.ConvertingType);
    shape.items_per_line = ItemsPerLine(options.ConvertingType);
    shape.line_bytes = int64_t{shape.item_bytes} * shape.items_per_line;
    shape.prefix_chars = static_cast<int64_t>(prefix.size());
    shape.value_chars = static_cast<int64_t>(d.ValueWidth(shape.item_bytes));
    shape.line_chars = static_cast<int64_t>(layout.LineSize(prefix, shape.items_per_line, shape.item_bytes));
  }
  // One line at p; the values' wide stores may pass its end by a few bytes.
  char* Line(const uint8_t* in, int64_t count, char* p) const {
    std::memcpy(p, prefix.data(), prefix.size());
    return d.EndLine(d.Values(in, static_cast<size_t>(count), shape.item_bytes, p + prefix.size()));
  }
  // One line at p and not a byte past it: formatted aside, then copied.
  char* LineExactly(const uint8_t* in, int64_t count, char* p) const {
    char line[kLineRoom];
    const size_t n = static_cast<size_t>(Line(in, count, line) - line);
    std::memcpy(p, line, n);
    return p + n;
  }
  // The longest line (a prefix, 14 values of 6 characters, CR LF) and the
  // stores past it.
  static constexpr size_t kLineRoom = 256;

  const Layout layout;
  const Dialect& d;
  const std::string_view prefix;
  const std::string head, tail;
  WholeFileShape shape;
};

DialectWholeFile::DialectWholeFile(const ListingOptions& options, int64_t length, InputName input_name,
                                   const ListingDate& date)
    : parts_(std::make_unique<Parts>(options, length, input_name, date)) {}
DialectWholeFile::~DialectWholeFile() = default;
const std::string& DialectWholeFile::head() const { return parts_->head; }
const std::string& DialectWholeFile::tail() const { return parts_->tail; }
const WholeFileShape& DialectWholeFile::shape() const { return parts_->shape; }
uint64_t DialectWholeFile::ShortLineChars(int64_t count) const {
  return count > 0 ? parts_->layout.LineSize(parts_->prefix, count, parts_->shape.item_bytes) : 0;
}

// A line's excess stores fall where the next line begins; only the last
// line is formatted aside.
char* DialectWholeFile::Lines(const uint8_t* in, int64_t lines, char* p) const {
  const Parts& t = *parts_;
  // Stops one line short, because the last line has no successor to cover its excess stores. No
  // lines at all leave p unchanged.
  for (int64_t k = 0; k + 1 < lines; ++k, in += t.shape.line_bytes) p = t.Line(in, t.shape.items_per_line, p);
  return lines > 0 ? t.LineExactly(in, t.shape.items_per_line, p) : p;
}
// Needs a count of at least 1, because EndLine takes a comma back; ShortLineChars gives 0 for a
// count of 0, which tells the caller there is no such line.
char* DialectWholeFile::ShortLine(const uint8_t* in, int64_t count, char* p) const {
  return parts_->LineExactly(in, count, p);
}

struct DialectBlocks::Parts {
  Parts(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date)
      : layout(options, length, input_name),
        d(layout.dialect()),
        head(layout.Head(length, input_name, date)),
        tail(layout.tiles() ? std::string() : layout.BlockTailOpen() + layout.End()) {
    const OptionsSettingsRecord& g = options.OptionsSettings;
    across = std::max<int64_t>(g.BlockNumber_X, 0);
    bands = std::max<int64_t>(g.BlockNumber_Y, 0);
    step_x = int64_t{g.BlockSize_X} + g.BlockSpace;
    row_chars = layout.row_bytes() > 0 ? layout.LineSize(d.syntax().block_prefix, layout.row_bytes(), 1) : 0;
    rows_chars = static_cast<uint64_t>(layout.rows()) * row_chars;
    // The row prefix as one 16-byte store where the row is long enough for
    // it to pass the row's end by no more than Row may.
    row_prefix = d.syntax().block_prefix;
    wide_prefix = row_prefix.size() <= sizeof padded_prefix && row_chars + 8 >= sizeof padded_prefix;
    if (wide_prefix) std::memcpy(padded_prefix, row_prefix.data(), row_prefix.size());
    // A head's width: fixed text and the digits of the block number (twice
    // with a tile label), of x and of y. The sums of the x digits within a
    // band and the start of every band, once.
    x_digits.assign(static_cast<size_t>(across) + 1, 0);
    for (int64_t z = 0; z < across; ++z)
      x_digits[static_cast<size_t>(z) + 1] = x_digits[static_cast<size_t>(z)] + (DigitsBelow(z * step_x + 1) -
                                                                                   DigitsBelow(z * step_x));
    band_start.assign(static_cast<size_t>(bands) + 1, 0);
    for (int64_t v = 0; v < bands; ++v)
      band_start[static_cast<size_t>(v) + 1] = band_start[static_cast<size_t>(v)] + InBand(v, across);
  }

  // Characters of blocks 0 .. z-1 of band v, heads and rows.
  uint64_t InBand(int64_t v, int64_t z) const {
    if (z <= 0) return 0;
    const int64_t k0 = v * across;
    const uint64_t numbers = static_cast<uint64_t>(layout.NumberCount());
    // Block 0's head in this band less its digits of k (1 each) and x (1).
    const uint64_t fixed = layout.BlockHeadSize(0, v, 0) - numbers - 1;
    // Blocks 0 and 1 both have one-digit numbers, so their heads differ by nothing but the close
    // of the block before.
    const uint64_t close = layout.BlockHeadSize(1, v, 0) - layout.BlockHeadSize(0, v, 0);
    // The very first block of the listing has no block before it to close; in later bands every
    // block has one.
    const uint64_t closes = static_cast<uint64_t>(k0 == 0 ? z - 1 : z);
    // The digits of the block numbers come from a difference again: with 4 blocks across, band 2
    // and z = 3, blocks 8, 9 and 10 have DigitsBelow(11) - DigitsBelow(8) = 12 - 8 = 4 digits.
    return static_cast<uint64_t>(z) * (fixed + rows_chars) + closes * close +
           numbers * (DigitsBelow(k0 + z) - DigitsBelow(k0)) + x_digits[static_cast<size_t>(z)];
  }

  const Layout layout;
  const Dialect& d;
  const std::string head, tail;
  int64_t across = 0, bands = 0, step_x = 0;
  uint64_t row_chars = 0, rows_chars = 0;
  std::string_view row_prefix;
  char padded_prefix[16] = {};
  bool wide_prefix = false;
  std::vector<uint64_t> x_digits, band_start;
};

DialectBlocks::DialectBlocks(const ListingOptions& options, int64_t length, InputName input_name,
                             const ListingDate& date)
    : parts_(std::make_unique<Parts>(options, length, input_name, date)) {}
DialectBlocks::~DialectBlocks() = default;
const std::string& DialectBlocks::head() const { return parts_->head; }
const std::string& DialectBlocks::tail() const { return parts_->tail; }
uint64_t DialectBlocks::BlockOffset(int64_t v, int64_t z) const {
  return parts_->band_start[static_cast<size_t>(v)] + parts_->InBand(v, z);
}
uint64_t DialectBlocks::BlockHeadChars(int64_t v, int64_t z) const {
  return parts_->layout.BlockHeadSize(v * parts_->across + z, v, z);
}
uint64_t DialectBlocks::RowChars() const { return parts_->row_chars; }
uint64_t DialectBlocks::BodyChars() const { return parts_->band_start.back(); }
uint64_t DialectBlocks::MaxHeadChars() const { return parts_->layout.BlockHeadRoom(); }
char* DialectBlocks::BlockHead(int64_t v, int64_t z, char* p) const {
  return parts_->layout.BlockHead(v * parts_->across + z, v, z, p);
}
char* DialectBlocks::Row(const uint8_t* row, char* p) const { return Rows(row, 0, 1, p); }
char* DialectBlocks::Rows(const uint8_t* first, int64_t stride, int64_t rows, char* p) const {
  const Parts& t = *parts_;
  const size_t count = static_cast<size_t>(t.layout.row_bytes());
  for (int64_t y = 0; y < rows; ++y) {
    if (t.wide_prefix)
      std::memcpy(p, t.padded_prefix, sizeof t.padded_prefix);
    else
      std::memcpy(p, t.row_prefix.data(), t.row_prefix.size());
    p = t.d.ByteValuesLine(first + y * stride, count, p + t.row_prefix.size());
  }
  return p;
}

}  // namespace terevox
