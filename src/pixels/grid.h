// Where the blocks of a block listing lie in the body: the one block
// geometry that the listing, the preview and the tile work share. The body
// is read MaxSize positions to a line (a picture's width, or the MaxSize
// option for raw bytes). A block row is BlockSize_X pixels from its
// position, so a block that reaches past the right edge goes on at the left
// of the next line, exactly as the listing reads it; membership is decided
// by position, never by column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace terevox::pixels {

// A pixel of the body as column and line.
struct Point {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Grid {
  // The six block options of any record that holds them by their names
  // (OptionsSettingsRecord), widened so that positions never overflow.
  template <typename Settings>
  static Grid From(const Settings& o) {
    return {o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y, o.MaxSize};
  }

  int64_t BlockSize_X = 0;  // pixels across a block (not bytes: a layout decides those)
  int64_t BlockSize_Y = 0;
  int64_t BlockSpace = 0;
  int64_t BlockNumber_X = 0;
  int64_t BlockNumber_Y = 0;
  int64_t MaxSize = 0;  // positions to a line
  bool operator==(const Grid&) const = default;

  // No block holds a pixel.
  bool Empty() const { return BlockSize_X <= 0 || BlockSize_Y <= 0 || BlockNumber_X <= 0 || BlockNumber_Y <= 0; }
  // Blocks the listing holds, band by band: the count every writer and
  // every size computation takes.
  int64_t BlockCount() const { return BlockNumber_X * BlockNumber_Y; }
  // From one block's start to the next one's in a band.
  int64_t Pitch() const { return BlockSize_X + BlockSpace; }
  // From one band's start to the next one's.
  int64_t BandStride() const { return (BlockSize_Y + BlockSpace) * MaxSize; }
  // Position of the first pixel of block `index` (band by band, left to right).
  int64_t BlockStart(int64_t index) const;
  // Position of row `y` of block `index`: BlockSize_X pixels from there.
  int64_t RowStart(int64_t index, int64_t y) const { return BlockStart(index) + y * MaxSize; }
  // Where block `index` starts as column and line; needs MaxSize > 0.
  Point BlockOrigin(int64_t index) const;
  // One past the last position the listing reads; 0 for an empty grid.
  int64_t End() const;
  // Lines a band's block row spans: more than one when the row of blocks is
  // wider than a line.
  int64_t LinesPerBlockRow() const;

  // Why this grid cannot be drawn line by line, or nothing when it can.
  std::optional<std::string> Unviewable() const;

  // in_block[i] = 1 when position line * MaxSize + x + i lies in a block, for
  // i < count; else 0. Needs a viewable grid.
  void LineMask(int64_t line, int64_t x, int64_t count, uint8_t* in_block) const;
};

// A block row that spans more lines than this makes every line of a view
// look at that many candidate rows; such grids are refused.
inline constexpr int64_t kMaxLinesPerBlockRow = 1 << 16;

}  // namespace terevox::pixels
