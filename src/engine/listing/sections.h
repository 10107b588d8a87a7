// The sections of a listing's body: whole-file lines, the blocks of a grid
// and the tile address table. ListingPlan puts them together.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/listing/section.h"
#include "engine/listing/texts.h"
#include "engine/listing/values.h"
#include "engine/state.h"
#include "pixels/layout.h"

namespace terevox {

// Whole-file lines of one type: full lines of one width, then the short one.
class WholeFileSection : public Section {
 public:
  WholeFileSection(const ValueFormat& values, int type_index, const ListedRange& range);
  uint64_t Size() const override { return place(full_ + 1); }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;
  int64_t Pieces(uint64_t chars) const override;
  void Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const override;

 private:
  // Where line i begins; line full_ is the short one.
  uint64_t place(int64_t i) const {
    return i <= full_ ? static_cast<uint64_t>(i) * line_chars_ : place(full_) + short_chars_;
  }
  int64_t LinesPerPiece(uint64_t chars) const;

  const ValueFormat& values_;
  int type_;
  ItemGeometry items_;
  int64_t start_ = 0, full_ = 0, rest_ = 0, line_bytes_ = 0;
  uint64_t line_chars_ = 0, short_chars_ = 0;
};

// Where the blocks of the grid lie in the input. The one place that says
// how many bytes a row of a block holds and where it is.
struct BlockGeometry {
  int64_t row_bytes = 0;  // a row's bytes (BlockSize_X)
  int64_t rows = 0;       // a block's rows (BlockSize_Y)
  int64_t across = 0, bands = 0;  // BlockNumber_X, BlockNumber_Y
  int64_t row_step = 0;   // from row to row (MaxSize)
  int64_t step_x = 0;     // from block to block in a band, and the head's x step
  int64_t step_y = 0;     // the head's y step
  int64_t band_step = 0;  // from band to band

  int64_t blocks() const { return across * bands; }
  // Where row y of block z of band v begins.
  int64_t RowAt(int64_t v, int64_t z, int64_t y) const { return v * band_step + z * step_x + y * row_step; }
  // The input [low, high) that the rows of blocks [z0, z1) of band v lie
  // in (steps may be negative).
  void Span(int64_t v, int64_t z0, int64_t z1, int64_t& low, int64_t& high) const {
    const int64_t a = z0 * step_x, b = (z1 - 1) * step_x, h = (rows - 1) * row_step;
    low = v * band_step + std::min(a, b) + std::min<int64_t>(0, h);
    high = v * band_step + std::max(a, b) + std::max<int64_t>(0, h) + row_bytes;
  }
};
BlockGeometry BlockGeometryOf(const OptionsSettingsRecord& settings);

// A text cut where it holds \x01, the place of a number.
std::vector<std::string> SplitAtNumbers(const std::string& text);

// Every block: its head (the end of the block before it, its comment line,
// its tile label) and its rows; or, with a layout other than chunky, the
// lines of its packed bytes.
class BlocksSection : public Section {
 public:
  BlocksSection(const ValueFormat& values, const BlockGeometry& grid, bool tiles, const std::string& name,
                const pixels::Layout& layout = pixels::Chunky());
  uint64_t Size() const override { return band_start_.back(); }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;
  int64_t Pieces(uint64_t chars) const override;
  void Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const override;

  // The end of the last block (C's tile arrays), for the section after.
  const std::string& block_close() const { return close_; }

 private:
  struct Cut;
  Cut CutOf(uint64_t chars) const;
  uint64_t HeadChars(int64_t k, int64_t v, int64_t z) const;
  char* Head(int64_t k, int64_t v, int64_t z, char* p) const;
  char* MaskHead(int64_t k, char* p) const;
  // A block's characters after its head: rows, or lines and mask label.
  uint64_t BodyChars(int64_t k) const;
  uint64_t InBand(int64_t v, int64_t z) const;
  uint64_t BlockAt(int64_t k) const;
  int64_t BlockOf(uint64_t at) const;
  FileResult FormatBand(int64_t v, int64_t z0, int64_t z1, uint64_t begin, uint64_t end, SectionInput& input,
                        char*& p, std::string& aside) const;
  FileResult FormatPacked(int64_t v, int64_t z, uint64_t base, uint64_t begin, uint64_t end, const uint8_t* region,
                          int64_t region_pos, SectionInput& input, char*& p, std::string& aside) const;
  FileResult Pack(int64_t v, int64_t z, const uint8_t* region, int64_t region_pos, SectionInput& input) const;

  const ValueFormat& values_;
  BlockGeometry g_;
  bool tiles_, numbered_ = false;
  bool wide_open_ = false;  // the opening as one 16-byte store
  char open16_[16] = {};
  std::string open_, mid_x_, mid_y_, shut_, tile_open_, tile_shut_, close_;
  uint64_t row_chars_ = 0, rows_chars_ = 0;
  const pixels::Layout* packed_ = nullptr;  // null: chunky, the rows as they are
  pixels::BlockLines lines_;                // the packed block's lines
  bool mask_label_ = false;                 // NAME_N_mask before the mask's lines
  std::string mask_open_, mask_shut_;
  std::vector<uint64_t> x_digits_, band_start_;
};

// The tile address table's lines, sized without being written; they are
// written a line at a time and not cut into ranges.
class TileTableSection : public Section {
 public:
  // `suffix` follows each entry's number (the masks' table: "_mask").
  TileTableSection(const ValueFormat& values, std::string name, int64_t blocks, bool dd, std::string suffix = {});
  uint64_t Size() const override;
  bool Ranged() const override { return false; }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;
  FileResult Write(SectionInput& input, BufferedWriter& out) const override;

 private:
  const ValueFormat& values_;
  std::string name_, suffix_;
  int64_t blocks_;
  bool dd_;
  std::string before_, after_;
};

}  // namespace terevox
