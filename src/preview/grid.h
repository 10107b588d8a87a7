// Where the blocks of a block listing lie in the picture. A block row is
// BlockSize_X bytes from its file position, so a block that reaches past
// the right edge (MaxSize) goes on at the left of the next picture line,
// exactly as the listing reads it; membership is decided by file position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/state.h"

namespace terevox::preview {

struct Grid {
  // The six block options, widened so that positions never overflow.
  static Grid From(const OptionsSettingsRecord& o) {
    return {o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y, o.MaxSize};
  }

  int64_t BlockSize_X = 0;
  int64_t BlockSize_Y = 0;
  int64_t BlockSpace = 0;
  int64_t BlockNumber_X = 0;
  int64_t BlockNumber_Y = 0;
  int64_t MaxSize = 0;

  // No block holds a pixel.
  bool Empty() const { return BlockSize_X <= 0 || BlockSize_Y <= 0 || BlockNumber_X <= 0 || BlockNumber_Y <= 0; }
  int64_t BlockCount() const { return BlockNumber_X * BlockNumber_Y; }
  // File position of the first byte of block `index` (band by band, left to right).
  int64_t BlockStart(int64_t index) const;
  // One past the last file position the listing reads; 0 for an empty grid.
  int64_t End() const;
  // Picture lines a band's block row spans: more than one when the row of
  // blocks is wider than a picture line.
  int64_t LinesPerBlockRow() const;

  // Why this grid cannot be shown, or nothing when it can.
  std::optional<std::string> Unviewable() const;

  // in_block[i] = 1 when position line * MaxSize + x + i lies in a block, for
  // i < count; else 0. Needs a viewable grid.
  void LineMask(int64_t line, int64_t x, int64_t count, uint8_t* in_block) const;
};

// A block row that spans more picture lines than this makes every line of
// the view look at that many candidate rows; such grids are refused.
inline constexpr int64_t kMaxLinesPerBlockRow = 1 << 16;

}  // namespace terevox::preview
