#include "engine/tile_options.h"

namespace terevox {

std::string TileOptionsProblem(const ListingOptions& o) {
  if (o.Unique != 0 && o.ConvertingMode != MODE_BLOCK) return "--unique lists the blocks of block mode (--mode=block)";
  if (o.TileMap == 1 && o.ConvertingMode != MODE_BLOCK) return "--tilemap maps the blocks of block mode (--mode=block)";
  if (o.TileMap == 0 && (o.TileBase != 0 || o.MapEntry != 0 || o.FlipBitH >= 0))
    return std::string(o.TileBase != 0 ? "--tile-base" : o.MapEntry != 0 ? "--map-entry" : "--flip-bits") +
           " sets the entries of --tilemap, which is not given";
  if (o.FlipBitH >= 0 && o.Unique != 2)
    return "--flip-bits holds the mirroring of --unique=flips, which is not given";
  if (o.FlipBitH >= 0 && o.MapEntry == 1) return "--flip-bits needs word entries, and --map-entry=byte is given";
  // A compiled routine draws its block one way round: a mirrored entry
  // would need a second routine.
  if (o.Unique == 2 && o.SpriteCode != codegen::SpriteTarget::kNone)
    return "--unique=flips counts mirrored blocks as seen, and a --sprite-code routine draws its block unmirrored: "
           "use --unique";
  return {};
}

}  // namespace terevox
