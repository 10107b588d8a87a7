/*
 * Lays out the distinct blocks of a tile set and the map that rebuilds the grid from them as
 * listing sections that know their length before any text is written. TileSetSection adds up a
 * table of tile offsets, MapRowsSection multiplies by a fixed row length, and both use this to
 * format any character range and to cut the listing into pieces at tile or row ends. So each
 * sizing method has to agree to the character with the method that writes. MakeTileMap numbers the
 * grid's blocks and checks that the numbers fit; TileMapSections then turns that map into
 * constants, labels and rows, and relies on the check having passed.
 */
#include "engine/listing/tiles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/listing/texts.h"

namespace terevox {

namespace {

char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Twenty characters hold the longest int64_t, sign included, so to_chars cannot run out of room;
// it writes no terminating zero.
char* Number(char* p, int64_t n) { return std::to_chars(p, p + 20, n).ptr; }

}  // namespace

// Everything that is the same in each tile is prepared here, so that Tile only copies pieces and
// puts numbers between them. `values` is kept by reference and has to outlive the section.
TileSetSection::TileSetSection(const ValueFormat& values, const BlockGeometry& grid, bool labels,
                               const std::string& name, const pixels::Layout& layout,
                               std::shared_ptr<const pixels::TileSet> set)
    : values_(values), g_(grid), labels_(labels), name_(name), set_(std::move(set)) {
  const SyntaxInfo& s = values.syntax();
  const bool first = values.line_end_first(true);
  const std::string eol(values.eol());
  comment_ = SplitAtNumbers(values.Comment(s.block_comment, first));
  if (labels_) {
    // The \x01 marks the place of the tile's number; SplitAtNumbers cuts the label there into the
    // part before it and the part after it.
    const std::string label = std::string(values.c_storage()) + LabelLine(s.syntax, name + "_\x01", TYPE_BYTE);
    const std::vector<std::string> parts = SplitAtNumbers(first ? eol + label : label + eol);
    label_open_ = parts[0];
    label_shut_ = parts[1];
  }
  lines_ = layout.Lines(g_.row_bytes, g_.rows);
  // A C array is closed by the text that follows it: Tile writes close_ before each tile but the
  // first, and the last tile's is left to the caller through block_close(). A tile without bytes
  // gets a filler 0, as C has no empty array.
  if (s.label == LabelForm::kCArray && labels_) close_ = std::string(lines_.Bytes() == 0 ? "  0," + eol : "") + "};" + eol;
  // A masked tile's mask is labelled NAME_N_mask, as a block's is.
  if (labels_ && lines_.mask_from > 0) {
    const std::string label = std::string(values.c_storage()) + LabelLine(s.syntax, name + "_\x01_mask", TYPE_BYTE);
    const std::vector<std::string> parts = SplitAtNumbers(first ? eol + label : label + eol);
    // The mask's label comes in the middle of a tile, so it first has to end the array of the
    // tile's own lines. That is why close_ is set before this.
    mask_open_ = close_ + parts[0];
    mask_shut_ = parts[1];
  }
  for (int i = 0; i < lines_.count; ++i) {
    const pixels::LineRun& run = lines_.runs[static_cast<size_t>(i)];
    lines_chars_ += static_cast<uint64_t>(run.lines) * values.RowChars(run.bytes);
  }
  // Sized by counting digits, as Tile writes them: a set may hold 10^5 tiles
  // and a plan is made more than once a run.
  start_.assign(static_cast<size_t>(set_->tiles()) + 1, 0);
  // Running sums: start_[t + 1] is where tile t ends and the next begins, and the last entry is
  // the section's size. TileChars reads the comment, label and mask parts and lines_chars_, so
  // this has to stay the constructor's last step.
  for (int64_t t = 0; t < set_->tiles(); ++t) start_[static_cast<size_t>(t) + 1] = start_[static_cast<size_t>(t)] + TileChars(t);
}

uint64_t TileSetSection::TileChars(int64_t t) const {
  // Counts what Tile writes, piece by piece; a change to one needs the same change in the other,
  // or all later offsets are wrong.
  uint64_t n = (t > 0 ? close_.size() : 0) + comment_[0].size() + lines_chars_;
  // Four parts mean three numbers between them: the tile's number and the x and y of its first
  // block. With 8 blocks across and steps of 16, a tile first seen at block 19 is in column 3 of
  // row 2, so its comment gives 48 and 32.
  if (comment_.size() == 4) {
    const int64_t k = set_->first[static_cast<size_t>(t)];
    const int64_t v = g_.across > 0 ? k / g_.across : 0, z = g_.across > 0 ? k % g_.across : 0;
    n += Digits(t) + comment_[1].size() + Digits(z * g_.step_x) + comment_[2].size() + Digits(v * g_.step_y) +
         comment_[3].size();
  }
  if (labels_) n += label_open_.size() + Digits(t) + label_shut_.size();
  if (!mask_open_.empty()) n += mask_open_.size() + Digits(t) + mask_shut_.size();
  return n;
}

// Tile t's whole text at p: the end of the one before, the comment and the
// label of its first block, its lines.
char* TileSetSection::Tile(int64_t t, char* p) const {
  if (t > 0) p = Put(p, close_);
  const int64_t k = set_->first[static_cast<size_t>(t)];
  const int64_t v = g_.across > 0 ? k / g_.across : 0, z = g_.across > 0 ? k % g_.across : 0;
  p = Put(p, comment_[0]);
  if (comment_.size() == 4) {
    p = Put(Number(p, t), comment_[1]);
    p = Put(Number(p, z * g_.step_x), comment_[2]);
    p = Put(Number(p, v * g_.step_y), comment_[3]);
  }
  if (labels_) p = Put(Number(Put(p, label_open_), t), label_shut_);
  const uint8_t* bytes = set_->Tile(t);
  for (int i = 0; i < lines_.count; ++i) {
    // The lines from mask_from on belong to the mask, so its label goes in just before the first
    // of them.
    if (i == lines_.mask_from && !mask_open_.empty()) p = Put(Number(Put(p, mask_open_), t), mask_shut_);
    const pixels::LineRun& run = lines_.runs[static_cast<size_t>(i)];
    p = values_.Rows(bytes, run.bytes, run.lines, static_cast<size_t>(run.bytes), p);
    // The set holds a tile's bytes in the order of the runs, without gaps, so each run starts
    // where the last one ended.
    bytes += run.lines * run.bytes;
  }
  return p;
}

FileResult TileSetSection::Format(uint64_t begin, uint64_t end, SectionInput&, char* p) const {
  std::string aside;
  // Finds the tile that holds `begin`: the one before the first start greater than it. With starts
  // 0, 100, 250 and begin 100, that is the entry 250, so tile 1. An empty set has the single start
  // 0, and the loop does not run.
  const auto at = std::upper_bound(start_.begin(), start_.end(), begin);
  for (auto t = static_cast<int64_t>(at - start_.begin()) - 1; t < set_->tiles(); ++t) {
    const uint64_t from = start_[static_cast<size_t>(t)], to = start_[static_cast<size_t>(t) + 1];
    if (from >= end) break;
    // Only a tile that lies wholly in the range, with kFormatSlack characters to spare behind it,
    // is written in place, since the value writers may store a little past their text. Others go
    // through PartOf and the buffer `aside`.
    if (from >= begin && to + kFormatSlack <= end)
      p = Tile(t, p);
    else
      p = PartOf(from, to, begin, end, [&](char* q) { Tile(t, q); }, aside, p);
  }
  return {};
}

int64_t TileSetSection::Pieces(uint64_t chars) const {
  return chars == 0 ? 1 : static_cast<int64_t>((Size() + chars - 1) / chars);
}

// Ranges of about `chars`, ending where tiles end.
void TileSetSection::Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const {
  const auto cut = [&](int64_t i) {
    // Each cut moves up to the next tile start, and neighbouring pieces share their cut, so they
    // leave no gap. A piece may be empty: with starts 0, 100, 250, 300 and 120 characters a piece,
    // the cuts are 0, 250, 250 and 300.
    if (i >= Pieces(chars)) return Size();
    return *std::lower_bound(start_.begin(), start_.end(), static_cast<uint64_t>(i) * chars);
  };
  begin = cut(r);
  end = cut(r + 1);
}

TileMap MakeTileMap(const ListingOptions& o, const BlockGeometry& grid, const pixels::TileSet* set) {
  TileMap map;
  map.across = grid.across;
  map.down = grid.bands;
  const int64_t blocks = grid.blocks();
  // An empty grid's map too has the entries and attributes of its options.
  const bool flips = set != nullptr && o.Unique == 2;
  const bool flip_bits = flips && o.FlipBitH >= 0;
  int64_t most = 0;
  map.entries.resize(static_cast<size_t>(blocks));
  for (int64_t k = 0; k < blocks; ++k) {
    // Without a set each block is its own tile, so its grid index serves as its number.
    const int64_t n = (set != nullptr ? set->map[static_cast<size_t>(k)] : k) + int64_t{o.TileBase};
    map.entries[static_cast<size_t>(k)] = static_cast<uint32_t>(n);
    most = std::max(most, n);
  }
  // Flip bits force words whatever MapEntry says; otherwise a MapEntry of 0 takes words only once
  // a number passes 255.
  map.words = o.MapEntry == 2 || flip_bits || (o.MapEntry == 0 && most > 255);
  const int bits = map.words ? 16 : 8;
  // With flip bits in a word the number keeps the bits below the lower one.
  const int number_bits = flip_bits ? std::min<int>(std::min(o.FlipBitH, o.FlipBitV), 16) : bits;
  for (int64_t k = 0; k < blocks; ++k) {
    const uint32_t n = map.entries[static_cast<size_t>(k)];
    // Checks the plain numbers, before any flip bit is set in them. With flip bits 10 and 11 the
    // number has bits 0 to 9, so 1023 fits and 1024 does not. The first misfit ends the work with
    // its place recorded, leaving flips and attributes unset; a caller has to look at `fits`
    // before using the map.
    if (n >= (uint32_t{1} << number_bits) || (flip_bits && (n >> o.FlipBitH & 1 || n >> o.FlipBitV & 1))) {
      map.fits = false;
      map.x = k % grid.across;
      map.y = k / grid.across;
      map.number = n;
      map.bits = number_bits;
      return map;
    }
  }
  map.attributes = flips && !flip_bits;
  if (map.attributes) map.attrs.resize(static_cast<size_t>(blocks));
  for (int64_t k = 0; flips && k < blocks; ++k) {
    const uint8_t f = set->flips[static_cast<size_t>(k)];
    // The mirroring goes either into the entry or into a byte of its own. With FlipBitH 10, entry
    // 5 of a block mirrored horizontally becomes 5 | 1024 = 1029.
    if (flip_bits)
      map.entries[static_cast<size_t>(k)] |= ((f & pixels::kFlipH) != 0 ? 1u << o.FlipBitH : 0) |
                                             ((f & pixels::kFlipV) != 0 ? 1u << o.FlipBitV : 0);
    else
      map.attrs[static_cast<size_t>(k)] =
          static_cast<uint8_t>(((f & pixels::kFlipH) != 0 ? 0x20 : 0) | ((f & pixels::kFlipV) != 0 ? 0x40 : 0));
  }
  return map;
}

namespace {

// A constant's line in each syntax, in Syntax's order.
constexpr const char* kConstant[] = {"%s EQU %lld", "%s EQU %lld", "%s equ %lld",
                                     ".set %s, %lld", "%s = %lld",  "enum { %s = %lld };"};

}  // namespace

// A grid without columns is given no rows either, so its size is 0. `values` is kept by reference
// and has to outlive the section.
MapRowsSection::MapRowsSection(const ValueFormat& values, std::vector<uint8_t> bytes, int bytes_each, int64_t across,
                               int64_t down)
    : values_(values), bytes_(std::move(bytes)), each_(bytes_each), across_(across), down_(across > 0 ? down : 0) {
  const std::string_view prefix = values.syntax().line_prefix[1];
  line_chars_ = each_ == 1 ? values.RowChars(across_) : values.LineChars(prefix.size(), across_, 2);
}

// Bytes as the blocks' rows are written; words as word lines.
char* MapRowsSection::Line(int64_t y, char* p) const {
  const uint8_t* in = bytes_.data() + y * across_ * each_;
  if (each_ == 1) return values_.Rows(in, 0, 1, static_cast<size_t>(across_), p);
  const std::string_view eol = values_.eol();
  if (!values_.line_end_first(true)) return values_.Line(values_.syntax().line_prefix[1], in, static_cast<size_t>(across_), 2, p);
  // ValueFormat::Line ends its text with a line end, but here that belongs in front. The one it
  // adds lands past the row and is stepped back over, for the next row to overwrite; Format's
  // slack leaves room for it.
  p = Put(p, eol);
  return values_.Line(values_.syntax().line_prefix[1], in, static_cast<size_t>(across_), 2, p) - eol.size();
}

FileResult MapRowsSection::Format(uint64_t begin, uint64_t end, SectionInput&, char* p) const {
  std::string aside;
  // Rows are of one length, so a division finds the first: with 40 characters a row, begin 100
  // falls in row 2, which starts at 80.
  for (auto y = static_cast<int64_t>(begin / line_chars_); y < down_; ++y) {
    const uint64_t from = static_cast<uint64_t>(y) * line_chars_, to = from + line_chars_;
    if (from >= end) break;
    if (from >= begin && to + kFormatSlack <= end)
      p = Line(y, p);
    else
      p = PartOf(from, to, begin, end, [&](char* q) { Line(y, q); }, aside, p);
  }
  return {};
}

int64_t MapRowsSection::LinesPerPiece(uint64_t chars) const {
  // At least one row, even when a row is longer than `chars`, so that the pieces always advance.
  return std::max<int64_t>(1, static_cast<int64_t>(chars / line_chars_));
}

int64_t MapRowsSection::Pieces(uint64_t chars) const {
  const int64_t per = LinesPerPiece(chars);
  return (down_ + per - 1) / per;
}

void MapRowsSection::Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const {
  const int64_t per = LinesPerPiece(chars);
  // Both ends are held to down_, as the last piece may be short: 5 rows at 2 a piece make 3
  // pieces, the last from row 4 to row 5.
  begin = static_cast<uint64_t>(std::min(down_, r * per)) * line_chars_;
  end = static_cast<uint64_t>(std::min(down_, (r + 1) * per)) * line_chars_;
}

std::vector<std::unique_ptr<Section>> TileMapSections(const ValueFormat& values, const std::string& name,
                                                      const TileMap& map) {
  const SyntaxInfo& s = values.syntax();
  const std::string eol(values.eol());
  const bool first = values.line_end_first(true), c = s.label == LabelForm::kCArray;
  // Puts the line end on the side where the syntax wants it.
  const auto line = [&](std::string text) { return first ? eol + text : text + eol; };
  std::string text;
  const std::pair<const char*, int64_t> sizes[] = {{"_map_width", map.across}, {"_map_height", map.down}};
  for (const auto& [suffix, value] : sizes) {
    // A label may be long: room for it, the suffix and the number.
    std::string constant(name.size() + 64, '\0');
    // The format is picked by the syntax's number, so kConstant has to keep the order of Syntax.
    const int n = std::snprintf(constant.data(), constant.size(), kConstant[static_cast<size_t>(s.syntax)],
                                (name + suffix).c_str(), static_cast<long long>(value));
    // Cuts off the unused zeros, which would otherwise go into the listing.
    constant.resize(static_cast<size_t>(std::max(n, 0)));
    text += line(constant);
  }
  const int each = map.words ? 2 : 1;
  std::vector<uint8_t> bytes(map.entries.size() * static_cast<size_t>(each));
  for (size_t k = 0; k < map.entries.size(); ++k) {
    // Low byte first: 1029 is stored as 5, 4. A byte map keeps just these 8 bits, which loses
    // nothing once MakeTileMap has found that the numbers fit.
    bytes[k * each] = static_cast<uint8_t>(map.entries[k]);
    if (each == 2) bytes[k * each + 1] = static_cast<uint8_t>(map.entries[k] >> 8);
  }
  // Each array: its label, a grid row to a line, C's end.
  std::vector<std::unique_ptr<Section>> sections;
  const std::string storage(values.c_storage());
  // `text` gathers what stands between the rows and is handed over when an array's rows begin. The
  // end of one array and the label of the next thus share a section: a C map with attributes gives
  // text, rows, text, rows, text.
  const auto array = [&](const std::string& label, std::vector<uint8_t> entries, int bytes_each) {
    const int8_t type = bytes_each == 2 ? TYPE_WORD : TYPE_BYTE;
    const int64_t n = map.across * map.down;
    // C has no empty array: an empty one is a null pointer, as empty data
    // is (a filler 0 would read back as an entry).
    if (c && n == 0) {
      text += storage + "const " + s.directive[bytes_each == 2 ? 1 : 0] + " *const " + label + " = NULL;" + eol +
              storage + "const size_t " + label + "_len = 0;" + eol;
      return;
    }
    text += line(storage + LabelLine(s.syntax, label, type));
    sections.push_back(std::make_unique<TextSection>(std::move(text)));
    sections.push_back(std::make_unique<MapRowsSection>(values, std::move(entries), bytes_each, map.across, map.down));
    // The move above left `text` in an unspecified state, so it is set anew here even where there
    // is no array to close.
    text = c ? CArrayEnd(eol, label + "_len", n, false, storage) : std::string();
  };
  array(name + "_map", std::move(bytes), each);
  if (map.attributes) array(name + "_attrs", map.attrs, 1);
  sections.push_back(std::make_unique<TextSection>(std::move(text)));
  return sections;
}

std::string TileSetRemark(const pixels::TileSet& set, bool flips) {
  // set.map has an entry for each grid position, so its size is the number of blocks before
  // repeats were dropped.
  return "unique blocks...: " + std::to_string(set.tiles()) + " distinct of " + std::to_string(set.map.size()) +
         (flips ? " (mirrored ones counted as seen)" : "");
}

}  // namespace terevox
