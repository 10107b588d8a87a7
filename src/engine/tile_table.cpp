#include "engine/tile_table.h"

#include <cstdint>

#include "engine/listing/sprite_sections.h"
#include "pixels/layouts.h"
#include "pixels/mask.h"
#include "pixels/unique.h"

namespace terevox {

namespace {

constexpr int64_t kWordReach = 0xFFFF;

std::string PastWordReach(const char* what, int64_t number, int64_t at) {
  return std::string(what) + " " + std::to_string(number) + " lies at " + std::to_string(at) +
         ", past the 64 KiB that --tile-table=dw addresses: use --tile-table=dd";
}

// `blocks` of `block_bytes` each, one after another from address 0: the
// first whose address a word cannot hold, or "".
std::string BlocksPastWordReach(int64_t blocks, int64_t block_bytes) {
  if (block_bytes <= 0 || (blocks - 1) * block_bytes <= kWordReach) return {};
  const int64_t first_over = (kWordReach + 1) / block_bytes + ((kWordReach + 1) % block_bytes != 0 ? 1 : 0);
  return PastWordReach("block", first_over, first_over * block_bytes);
}

bool BlockTable(const ListingOptions& options) {
  return options.ConvertingMode == MODE_BLOCK && options.TileLabels == 1 && options.TileTableDD != 1 &&
         options.SpriteCode == codegen::SpriteTarget::kNone;
}

}  // namespace

std::string TileTableProblem(const ListingOptions& options) {
  // --unique's distinct blocks are counted from the pixels (SpriteTableProblem).
  if (!BlockTable(options) || options.Unique != 0) return {};
  const OptionsSettingsRecord& g = options.OptionsSettings;
  if (g.BlockNumber_X <= 0 || g.BlockNumber_Y <= 0 || g.BlockSize_X <= 0 || g.BlockSize_Y <= 0) return {};
  // The blocks follow each other from address 0, each its rows' bytes long.
  // A mask doubles a block.
  const int64_t block_bytes = pixels::LayoutFor(options.PixelLayout).BlockBytes(g.BlockSize_X, g.BlockSize_Y) *
                              (options.Mask == 1 ? 2 : 1);
  return BlocksPastWordReach(int64_t{g.BlockNumber_X} * g.BlockNumber_Y, block_bytes);
}

std::string SpriteTableProblem(const ListingOptions& options, std::string_view pixels) {
  if (BlockTable(options) && options.Unique != 0) {
    // The distinct blocks as the listing finds them (a mask's after their
    // data); a pixel that does not fit fails the listing anyway.
    const pixels::Layout& base = pixels::LayoutFor(options.PixelLayout);
    const pixels::MaskedLayout masked(base, options.Transparent);
    pixels::TileSet set;
    pixels::TileFault fault;
    if (!pixels::FindTiles(pixels, pixels::Grid::From(options.OptionsSettings),
                           options.Mask == 1 ? static_cast<const pixels::Layout&>(masked) : base, options.Unique == 2,
                           set, fault))
      return {};
    return BlocksPastWordReach(set.tiles(), set.block_bytes);
  }
  if (options.ConvertingMode != MODE_BLOCK || options.SpriteCode == codegen::SpriteTarget::kNone ||
      options.TileTableDD == 1)
    return {};
  const RoutinePlace past = FirstRoutinePast(options, BlockGeometryOf(options.OptionsSettings), pixels, kWordReach);
  if (past.block < 0) return {};
  return PastWordReach("the routine of block", past.block, past.at);
}

}  // namespace terevox
