/*
 * Returns the first usage error among the remap options, or an empty string when they go together.
 */
#include "engine/remap_options.h"

namespace terevox {

std::string RemapOptionsProblem(const ListingOptions& o) {
  const pixels::RemapSettings& remap = o.Remap;
  if (!remap.on() && remap.format != pixels::RawPalette::kGuess)
    return "--remap-format says how --remap's raw palette is read, and --remap is not given";
  if (!remap.on() && remap.nearest) return "--remap-nearest chooses colours for --remap, which is not given";
  // Past this line a remap is on, so only what the listing shows is left to check.
  if (!remap.on()) return {};
  if (o.ConvertingMode != MODE_BLOCK && o.ListPixels != 1 && o.PaletteOut == PALETTE_NONE)
    return "--remap changes a picture's pixels, which only block mode, --pixels or --palette lists";
  return {};
}

}  // namespace terevox
