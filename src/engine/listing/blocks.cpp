#include <algorithm>
#include <charconv>

#include "engine/listing/sections.h"
#include "pixels/grid.h"

namespace terevox {

namespace {

// A range's rows are read with one call when they span at most this much
// and are not mostly gaps; otherwise row by row.
constexpr int64_t kRangeInputBytes = int64_t{1} << 20;
// A sequential walk reads a whole band with one call up to this span.
constexpr int64_t kBandCacheBytes = int64_t{4} << 20;

bool Dense(int64_t span, int64_t bytes) { return span <= (int64_t{256} << 10) || bytes * 8 >= span; }

char* Append(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

int64_t CeilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

std::vector<std::string> SplitAtNumbers(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '\x01') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// The listing's walk over the one block grid: its steps, with negative
// sizes and counts read as none.
BlockGeometry BlockGeometryOf(const OptionsSettingsRecord& s) {
  const pixels::Grid grid = pixels::Grid::From(s);
  BlockGeometry g;
  g.row_bytes = std::max<int64_t>(grid.BlockSize_X, 0);
  g.rows = std::max<int64_t>(grid.BlockSize_Y, 0);
  g.across = std::max<int64_t>(grid.BlockNumber_X, 0);
  g.bands = std::max<int64_t>(grid.BlockNumber_Y, 0);
  if (g.across == 0) g.bands = 0;
  if (g.bands == 0) g.across = 0;
  g.row_step = grid.MaxSize;
  g.step_x = grid.Pitch();
  g.step_y = grid.BlockSize_Y + grid.BlockSpace;
  g.band_step = grid.BandStride();
  return g;
}

BlocksSection::BlocksSection(const ValueFormat& values, const BlockGeometry& grid, bool tiles, const std::string& name,
                             const pixels::Layout& layout)
    : values_(values), g_(grid), tiles_(tiles), packed_(layout.RowsAsTheyAre() ? nullptr : &layout) {
  const SyntaxInfo& s = values.syntax();
  const bool first = values.line_end_first(true);
  const std::string eol(values.eol());
  const std::vector<std::string> parts = SplitAtNumbers(values.Comment(s.block_comment, first));
  numbered_ = parts.size() == 4;
  open_ = parts[0];
  if (numbered_) {
    mid_x_ = parts[1];
    mid_y_ = parts[2];
    shut_ = parts[3];
  }
  if (tiles_) {
    const std::string label = std::string(values.c_storage()) + LabelLine(s.syntax, name + "_\x01", TYPE_BYTE);
    const std::vector<std::string> tile = SplitAtNumbers(first ? eol + label : label + eol);
    tile_open_ = tile[0];
    tile_shut_ = tile[1];
  }
  // C: with tile labels every block is an array of its own.
  if (packed_ != nullptr) lines_ = packed_->Lines(g_.row_bytes, g_.rows);
  const bool no_bytes = packed_ != nullptr ? lines_.Bytes() == 0 : g_.row_bytes == 0 || g_.rows == 0;
  if (s.label == LabelForm::kCArray && tiles_) close_ = std::string(no_bytes ? "  0," + eol : "") + "};" + eol;
  wide_open_ = open_.size() <= sizeof open16_;
  if (wide_open_) std::memcpy(open16_, open_.data(), open_.size());
  row_chars_ = values.RowChars(g_.row_bytes);
  rows_chars_ = static_cast<uint64_t>(g_.rows) * row_chars_;
  if (packed_ != nullptr) {
    rows_chars_ = 0;
    for (int i = 0; i < lines_.count; ++i) {
      const pixels::LineRun& run = lines_.runs[static_cast<size_t>(i)];
      rows_chars_ += static_cast<uint64_t>(run.lines) * values.RowChars(run.bytes);
    }
  }
  // With tile labels, a block's mask is labelled NAME_N_mask (C: an array
  // of its own).
  mask_label_ = tiles_ && packed_ != nullptr && lines_.mask_from > 0;
  if (mask_label_) {
    const std::string label = std::string(values.c_storage()) + LabelLine(s.syntax, name + "_\x01_mask", TYPE_BYTE);
    const std::vector<std::string> mask = SplitAtNumbers(first ? eol + label : label + eol);
    mask_open_ = close_ + mask[0];
    mask_shut_ = mask[1];
    rows_chars_ += mask_open_.size() + mask_shut_.size();
  }
  // The sums of the x digits within a band and the start of every band, once.
  x_digits_.assign(static_cast<size_t>(g_.across) + 1, 0);
  for (int64_t z = 0; numbered_ && z < g_.across; ++z)
    x_digits_[static_cast<size_t>(z) + 1] = x_digits_[static_cast<size_t>(z)] + Digits(z * g_.step_x);
  band_start_.assign(static_cast<size_t>(g_.bands) + 1, 0);
  for (int64_t v = 0; v < g_.bands; ++v)
    band_start_[static_cast<size_t>(v) + 1] = band_start_[static_cast<size_t>(v)] + InBand(v, g_.across);
}

uint64_t BlocksSection::HeadChars(int64_t k, int64_t v, int64_t z) const {
  uint64_t n = (k > 0 ? close_.size() : 0) + open_.size();
  if (numbered_)
    n += Digits(k) + mid_x_.size() + Digits(z * g_.step_x) + mid_y_.size() + Digits(v * g_.step_y) + shut_.size();
  if (tiles_) n += tile_open_.size() + Digits(k) + tile_shut_.size();
  return n;
}

// Stored directly and sized by counting digits: a small grid has many
// blocks. The opening is one wide store where it fits (up to kFormatSlack
// past the head's end).
char* BlocksSection::Head(int64_t k, int64_t v, int64_t z, char* p) const {
  if (k > 0) p = Append(p, close_);
  if (wide_open_) {
    std::memcpy(p, open16_, sizeof open16_);
    p += open_.size();
  } else {
    p = Append(p, open_);
  }
  if (numbered_) {
    p = std::to_chars(p, p + 20, k).ptr;
    p = Append(p, mid_x_);
    p = std::to_chars(p, p + 20, z * g_.step_x).ptr;
    p = Append(p, mid_y_);
    p = std::to_chars(p, p + 20, v * g_.step_y).ptr;
    p = Append(p, shut_);
  }
  if (tiles_) {
    p = Append(p, tile_open_);
    p = std::to_chars(p, p + 20, k).ptr;
    p = Append(p, tile_shut_);
  }
  return p;
}

uint64_t BlocksSection::BodyChars(int64_t k) const { return rows_chars_ + (mask_label_ ? Digits(k) : 0); }

char* BlocksSection::MaskHead(int64_t k, char* p) const {
  p = Append(p, mask_open_);
  p = std::to_chars(p, p + 20, k).ptr;
  return Append(p, mask_shut_);
}

// Characters of blocks 0 .. z-1 of band v, heads and rows: fixed text, the
// digits of the block numbers and of x.
uint64_t BlocksSection::InBand(int64_t v, int64_t z) const {
  if (z <= 0) return 0;
  const int64_t k0 = v * g_.across;
  const uint64_t head_numbers = (numbered_ ? 1 : 0) + (tiles_ ? 1 : 0);
  const uint64_t numbers = head_numbers + (mask_label_ ? 1 : 0);
  const uint64_t fixed = HeadChars(0, v, 0) - head_numbers - (numbered_ ? 1 : 0);  // block 0's head less its digits
  const uint64_t closes = static_cast<uint64_t>(k0 == 0 ? z - 1 : z);
  return static_cast<uint64_t>(z) * (fixed + rows_chars_) + closes * close_.size() +
         numbers * (DigitsBelow(k0 + z) - DigitsBelow(k0)) + x_digits_[static_cast<size_t>(z)];
}

uint64_t BlocksSection::BlockAt(int64_t k) const {
  if (g_.across == 0) return 0;
  return band_start_[static_cast<size_t>(k / g_.across)] + InBand(k / g_.across, k % g_.across);
}

int64_t BlocksSection::BlockOf(uint64_t at) const {
  const auto band = std::upper_bound(band_start_.begin(), band_start_.end(), at);
  const int64_t v = std::clamp<int64_t>(band - band_start_.begin() - 1, 0, g_.bands - 1);
  int64_t lo = 0, hi = g_.across - 1;  // the last block of band v that begins at or before `at`
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (band_start_[static_cast<size_t>(v)] + InBand(v, mid) <= at) lo = mid;
    else hi = mid - 1;
  }
  return v * g_.across + lo;
}

FileResult BlocksSection::Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const {
  if (begin >= end) return {};
  std::string aside;
  const int64_t last = BlockOf(end - 1);
  for (int64_t k = BlockOf(begin); k <= last;) {
    const int64_t v = k / g_.across, z0 = k % g_.across;
    const int64_t z1 = last / g_.across == v ? last % g_.across + 1 : g_.across;
    const FileResult band = FormatBand(v, z0, z1, begin, end, input, p, aside);
    if (!band.ok()) return band;
    k = v * g_.across + z1;
  }
  return {};
}

// Blocks [z0, z1) of band v, as far as they lie in [begin, end); a band's
// rows lie together in the input.
FileResult BlocksSection::FormatBand(int64_t v, int64_t z0, int64_t z1, uint64_t begin, uint64_t end,
                                     SectionInput& input, char*& p, std::string& aside) const {
  const int64_t x = g_.row_bytes;
  int error = 0;
  const uint8_t* region = nullptr;  // the rows of all these blocks, read with one call
  int64_t region_pos = 0;
  if (x > 0 && g_.rows > 0) {
    const auto read = [&](int64_t first, int64_t last) {
      int64_t low = 0, high = 0;
      g_.Span(v, first, last, low, high);
      const int64_t bytes = (last - first) * g_.rows * x;
      if (region != nullptr || high - low > (input.sequential() ? kBandCacheBytes : kRangeInputBytes) ||
          !Dense(high - low, bytes))
        return;
      const size_t span = static_cast<size_t>(high - low);
      region = input.Bytes(low, span, span, error);
      region_pos = low;
    };
    // A sequential walk reads the whole band once; a range what it needs.
    if (input.sequential()) read(0, g_.across);
    else read(z0, z1);
    if (error != 0) return {FileFailure::kReadInput, error};
  }
  const bool at_hand = region != nullptr || x == 0;
  const uint64_t rc = row_chars_;
  uint64_t at = BlockAt(v * g_.across + z0);
  for (int64_t z = z0; z < z1 && at < end; ++z) {
    const int64_t k = v * g_.across + z;
    const uint64_t h = HeadChars(k, v, z);
    if (at >= begin && at + h + kFormatSlack <= end)
      p = Head(k, v, z, p);
    else if (at + h > begin)
      p = PartOf(at, at + h, begin, end, [&](char* q) { Head(k, v, z, q); }, aside, p);
    const uint64_t base = at + h;
    at = base + BodyChars(k);
    if (packed_ != nullptr) {
      const FileResult lines = FormatPacked(v, z, base, begin, end, region, region_pos, input, p, aside);
      if (!lines.ok()) return lines;
      continue;
    }
    if (rc == 0) continue;
    for (int64_t y = begin > base ? static_cast<int64_t>((begin - base) / rc) : 0; y < g_.rows;) {
      const uint64_t ra = base + static_cast<uint64_t>(y) * rc;
      if (ra >= end) break;
      const bool whole = ra >= begin && ra + rc + kFormatSlack <= end;
      if (whole && at_hand) {
        // Every row of the block that fits, with one call.
        const int64_t n = std::min<int64_t>(g_.rows - y, static_cast<int64_t>((end - kFormatSlack - ra) / rc));
        const uint8_t* top = region != nullptr ? region + (g_.RowAt(v, z, y) - region_pos) : nullptr;
        p = values_.Rows(top, g_.row_step, n, static_cast<size_t>(x), p);
        y += n;
        continue;
      }
      const uint8_t* row = nullptr;
      if (region != nullptr) {
        row = region + (g_.RowAt(v, z, y) - region_pos);
      } else if (x > 0) {
        row = input.Bytes(g_.RowAt(v, z, y), static_cast<size_t>(x), static_cast<size_t>(x), error);
        if (row == nullptr) return {FileFailure::kReadInput, error};
      }
      if (whole)
        p = values_.Rows(row, 0, 1, static_cast<size_t>(x), p);
      else
        p = PartOf(ra, ra + rc, begin, end, [&](char* q) { values_.Rows(row, 0, 1, static_cast<size_t>(x), q); },
                   aside, p);
      ++y;
    }
  }
  return {};
}

// Block z of band v through the layout into input.packed(), once per walk
// and block.
FileResult BlocksSection::Pack(int64_t v, int64_t z, const uint8_t* region, int64_t region_pos,
                               SectionInput& input) const {
  SectionInput::PackedBlock& packed = input.packed();
  const int64_t k = v * g_.across + z;
  if (packed.index == k) return {};
  packed.index = -1;
  const int64_t x = g_.row_bytes;
  packed.bytes.resize(static_cast<size_t>(lines_.Bytes()) + 1);
  const uint8_t* rows = nullptr;
  int64_t stride = x;
  if (region != nullptr) {
    rows = region + (g_.RowAt(v, z, 0) - region_pos);
    stride = g_.row_step;
  } else if (x > 0) {
    packed.rows.resize(static_cast<size_t>(x * g_.rows));
    int error = 0;
    for (int64_t y = 0; y < g_.rows; ++y) {
      const uint8_t* row = input.Bytes(g_.RowAt(v, z, y), static_cast<size_t>(x), static_cast<size_t>(x), error);
      if (row == nullptr) return {FileFailure::kReadInput, error};
      std::memcpy(packed.rows.data() + y * x, row, static_cast<size_t>(x));
    }
    rows = packed.rows.data();
  }
  pixels::PixelFault fault;
  if (rows != nullptr && !packed_->Pack(rows, stride, x, g_.rows, packed.bytes.data(), &fault)) {
    FileResult failed{FileFailure::kPixel, 0};
    const int64_t pos = g_.RowAt(v, z, fault.y) + fault.x;
    failed.pixel = {g_.row_step > 0 ? pos % g_.row_step : pos, g_.row_step > 0 ? pos / g_.row_step : 0, fault.colour,
                    packed_->Bits(), k};
    return failed;
  }
  packed.index = k;
  return {};
}

// The lines of a packed block that lie in [begin, end), from `base` on.
FileResult BlocksSection::FormatPacked(int64_t v, int64_t z, uint64_t base, uint64_t begin, uint64_t end,
                                       const uint8_t* region, int64_t region_pos, SectionInput& input, char*& p,
                                       std::string& aside) const {
  const int64_t k = v * g_.across + z;
  if (base + BodyChars(k) <= begin || base >= end) return {};
  const FileResult packed = Pack(v, z, region, region_pos, input);
  if (!packed.ok()) return packed;
  const uint8_t* bytes = input.packed().bytes.data();
  uint64_t ra = base;
  for (int i = 0; i < lines_.count && ra < end; ++i) {
    if (mask_label_ && i == lines_.mask_from) {
      const uint64_t h = mask_open_.size() + Digits(k) + mask_shut_.size();
      if (ra >= begin && ra + h + kFormatSlack <= end)
        p = MaskHead(k, p);
      else if (ra + h > begin)
        p = PartOf(ra, ra + h, begin, end, [&](char* q) { MaskHead(k, q); }, aside, p);
      ra += h;
    }
    const pixels::LineRun& run = lines_.runs[static_cast<size_t>(i)];
    const uint64_t rc = values_.RowChars(run.bytes);
    const auto count = static_cast<size_t>(run.bytes);
    const uint64_t run_end = ra + static_cast<uint64_t>(run.lines) * rc;
    for (int64_t y = begin > ra ? static_cast<int64_t>((begin - ra) / rc) : 0; rc > 0 && y < run.lines;) {
      const uint64_t la = ra + static_cast<uint64_t>(y) * rc;
      if (la >= end) break;
      const uint8_t* line = bytes + y * run.bytes;
      if (la >= begin && la + rc + kFormatSlack <= end) {
        // Every line of the run that fits, with one call.
        const int64_t n = std::min<int64_t>(run.lines - y, static_cast<int64_t>((end - kFormatSlack - la) / rc));
        p = values_.Rows(line, run.bytes, n, count, p);
        y += n;
        continue;
      }
      p = PartOf(
          la, la + rc, begin, end, [&](char* q) { values_.Rows(line, 0, 1, count, q); }, aside, p);
      ++y;
    }
    bytes += run.lines * run.bytes;
    ra = run_end;
  }
  return {};
}

// The parallel writer's ranges end where bands end: a range's rows then lie
// together in the input (one read of just its bytes), where a range across
// two bands took a read of each band's whole height, or one per row.
struct BlocksSection::Cut {
  int64_t blocks_per_range = 1, parts_per_band = 1, rows_per_range = 0, pieces_per_block = 1, ranges = 0;
};

BlocksSection::Cut BlocksSection::CutOf(uint64_t chars_wanted) const {
  Cut c;
  c.rows_per_range = g_.rows;
  if (g_.blocks() == 0) return c;
  const int64_t chars = static_cast<int64_t>(chars_wanted);
  const int64_t block_chars =
      static_cast<int64_t>(HeadChars(g_.blocks() - 1, g_.bands - 1, g_.across - 1) + BodyChars(g_.blocks() - 1));
  const int64_t band_chars = g_.across * block_chars;
  if (band_chars <= chars + chars / 8) {
    // Small bands share a range: a range per band of 8 x 8 blocks would be
    // a few hundred KB, each a mapping of its own.
    c.blocks_per_range = g_.across * std::clamp<int64_t>(chars / band_chars, 1, g_.bands);
  } else if (block_chars <= chars || packed_ != nullptr) {
    // (A packed block is one range however long: its lines are not all of
    // one length.)
    // A wide band: cut into parts of equal width.
    c.blocks_per_range = CeilDiv(g_.across, CeilDiv(band_chars, chars));
    c.parts_per_band = CeilDiv(g_.across, c.blocks_per_range);
  } else {
    c.rows_per_range = std::max<int64_t>(1, chars / std::max<int64_t>(static_cast<int64_t>(row_chars_), 1));
    c.pieces_per_block = CeilDiv(g_.rows, c.rows_per_range);
  }
  c.ranges = (c.parts_per_band > 1 ? g_.bands * c.parts_per_band : CeilDiv(g_.blocks(), c.blocks_per_range)) *
             std::max<int64_t>(c.pieces_per_block, 1);
  return c;
}

int64_t BlocksSection::Pieces(uint64_t chars) const { return CutOf(chars).ranges; }

void BlocksSection::Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const {
  const Cut c = CutOf(chars);
  const int64_t pieces = std::max<int64_t>(c.pieces_per_block, 1);
  const int64_t q = r / pieces;
  int64_t first, last;
  if (c.parts_per_band > 1) {
    const int64_t band_first = q / c.parts_per_band * g_.across;
    first = band_first + q % c.parts_per_band * c.blocks_per_range;
    last = std::min(band_first + g_.across, first + c.blocks_per_range);
  } else {
    first = q * c.blocks_per_range;
    last = std::min(g_.blocks(), first + c.blocks_per_range);
  }
  if (pieces == 1) {
    begin = BlockAt(first);
    end = BlockAt(last);
    return;
  }
  const int64_t row_begin = r % pieces * c.rows_per_range, row_end = std::min(g_.rows, row_begin + c.rows_per_range);
  const uint64_t base = BlockAt(first) + HeadChars(first, first / g_.across, first % g_.across);
  begin = row_begin == 0 ? BlockAt(first) : base + static_cast<uint64_t>(row_begin) * row_chars_;
  end = base + static_cast<uint64_t>(row_end) * row_chars_;
}

}  // namespace terevox
