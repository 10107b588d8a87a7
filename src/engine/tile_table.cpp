#include "engine/tile_table.h"

#include <cstdint>

#include "pixels/layouts.h"

namespace terevox {

std::string TileTableProblem(const ListingOptions& options) {
  if (options.ConvertingMode != MODE_BLOCK || options.TileLabels != 1 || options.TileTableDD == 1) return {};
  const OptionsSettingsRecord& g = options.OptionsSettings;
  if (g.BlockNumber_X <= 0 || g.BlockNumber_Y <= 0 || g.BlockSize_X <= 0 || g.BlockSize_Y <= 0) return {};
  // The blocks follow each other from address 0, each its rows' bytes long.
  // A mask doubles a block.
  const int64_t block_bytes = pixels::LayoutFor(options.PixelLayout).BlockBytes(g.BlockSize_X, g.BlockSize_Y) *
                              (options.Mask == 1 ? 2 : 1);
  if (block_bytes <= 0) return {};
  const int64_t last = (int64_t{g.BlockNumber_X} * g.BlockNumber_Y - 1) * block_bytes;
  if (last <= 0xFFFF) return {};
  const int64_t first_over = 0x10000 / block_bytes + (0x10000 % block_bytes != 0 ? 1 : 0);
  return "block " + std::to_string(first_over) + " lies at " + std::to_string(first_over * block_bytes) +
         ", past the 64 KiB that --tile-table=dw addresses: use --tile-table=dd";
}

}  // namespace terevox
