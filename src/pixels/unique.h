// The distinct blocks of a grid (--unique) and the map of where each one
// stands (--tilemap). Blocks are compared after their layout, by hashing
// their packed bytes: each block is looked up once (four times with
// flips), never compared with every other.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pixels/grid.h"
#include "pixels/layout.h"

namespace terevox::pixels {

// A map entry's mirroring: the tile mirrored so equals the block there.
inline constexpr uint8_t kFlipH = 1;  // left-right
inline constexpr uint8_t kFlipV = 2;  // top-bottom

struct TileSet {
  int64_t block_bytes = 0;     // a packed block's bytes
  std::vector<uint8_t> bytes;  // the distinct blocks packed, in order of first appearance
  std::vector<int64_t> first;  // each distinct block's first grid position (block number)
  std::vector<uint32_t> map;   // each grid position's distinct block, band by band
  std::vector<uint8_t> flips;  // each grid position's kFlipH | kFlipV (with flips, else empty)

  int64_t tiles() const { return static_cast<int64_t>(first.size()); }
  const uint8_t* Tile(int64_t t) const { return bytes.data() + t * block_bytes; }
};

// A pixel the layout cannot hold: its place in the block, and the block.
struct TileFault {
  PixelFault pixel;
  int64_t block = 0;
};

// Finds the distinct blocks of `grid` over `body` (MaxSize positions to a
// line; positions past its end are 0, as the listing reads them) packed by
// `layout`; with `flips` a block that equals an earlier one mirrored
// left-right, top-bottom or both (in that order of preference) is that one.
// False with `fault` when a pixel does not fit the layout. The blocks are
// hashed on up to `workers` threads. `hash_bits` keeps only those bits of
// each hash, so that tests can make distinct blocks collide.
bool FindTiles(std::string_view body, const Grid& grid, const Layout& layout, bool flips, TileSet& set,
               TileFault& fault, int workers = 1, uint64_t hash_bits = ~uint64_t{0});

}  // namespace terevox::pixels
