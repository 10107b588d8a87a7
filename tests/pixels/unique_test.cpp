// The distinct blocks against the rules worked out the slow way (every
// block compared with every tile found so far, in every mirror), with the
// hashes cut to a few bits or none so that distinct blocks collide: a
// collision may cost time but must never merge two blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pixels/layouts.h"
#include "pixels/mask.h"
#include "pixels/unique.h"
#include "support/reference_layout.h"

namespace terevox::pixels {
namespace {

using Block = std::vector<uint8_t>;

// Block k as the listing reads it: zeros past the body's end.
Block BlockAt(const std::vector<uint8_t>& body, const Grid& g, int64_t k) {
  Block b;
  for (int64_t y = 0; y < g.BlockSize_Y; ++y)
    for (int64_t x = 0; x < g.BlockSize_X; ++x) {
      const int64_t at = g.RowStart(k, y) + x;
      b.push_back(at < static_cast<int64_t>(body.size()) ? body[static_cast<size_t>(at)] : 0);
    }
  return b;
}

Block Mirrored(const Block& b, int64_t w, int64_t h, int flips) {
  Block m(b.size());
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      m[static_cast<size_t>(y * w + x)] =
          b[static_cast<size_t>(((flips & kFlipV) ? h - 1 - y : y) * w + ((flips & kFlipH) ? w - 1 - x : x))];
  return m;
}

struct Case {
  int w, h, space;
  int across = 7, down = 5;
};
// Widths on and off a word of 8, one pixel, a single row; enough blocks to
// be hashed on several threads.
constexpr Case kCases[] = {{8, 8, 0}, {3, 5, 1}, {13, 2, 0}, {16, 3, 2},       {9, 1, 0},
                           {1, 1, 0}, {2, 2, 1}, {12, 4, 0}, {2, 1, 0, 128, 72}};

TEST(FindTiles, FindsWhatComparingEveryBlockWithEveryTileFindsWhateverTheHashesCollide) {
  for (const Case& c : kCases) {
    // A grid of blocks whose last band runs past the body's end; each
    // block one of a few kinds (one of them its own mirror) mirrored at
    // random, or noise; indices of two bits, so that small blocks repeat by
    // chance too.
    Grid g{c.w, c.h, c.space, c.across, c.down, 0};
    g.MaxSize = c.across * (c.w + c.space);
    std::vector<uint8_t> body(static_cast<size_t>(g.MaxSize * (c.down * (c.h + c.space) - c.space - 1)), 0);
    std::mt19937 rng(static_cast<unsigned>(c.w * 31 + c.h));
    std::vector<Block> kinds(3, Block(static_cast<size_t>(c.w * c.h)));
    for (Block& b : kinds)
      for (uint8_t& p : b) p = static_cast<uint8_t>(rng() % 4);
    for (int64_t x = 0; x < c.w; ++x)
      for (int64_t y = 0; y < c.h; ++y)
        kinds[2][static_cast<size_t>(y * c.w + x)] = kinds[2][static_cast<size_t>((c.h - 1 - y) * c.w + c.w - 1 - x)];
    for (int64_t k = 0; k < g.BlockCount(); ++k) {
      Block b = Mirrored(kinds[rng() % 3], c.w, c.h, static_cast<int>(rng() % 4));
      if (rng() % 4 == 0)
        for (uint8_t& p : b) p = static_cast<uint8_t>(rng() % 4);
      for (int64_t y = 0; y < c.h; ++y)
        for (int64_t x = 0; x < c.w; ++x)
          if (const int64_t at = g.RowStart(k, y) + x; at < static_cast<int64_t>(body.size()))
            body[static_cast<size_t>(at)] = b[static_cast<size_t>(y * c.w + x)];
    }
    const std::string_view view(reinterpret_cast<const char*>(body.data()), body.size());
    const Layout& planar = LayoutFor({LayoutKind::kPlanar, 2, BitOrder::kMsb});

    for (const bool flips : {false, true}) {
      std::vector<Block> tiles;
      std::vector<uint32_t> map;
      std::vector<uint8_t> flipped;
      std::vector<int64_t> first;
      for (int64_t k = 0; k < g.BlockCount(); ++k) {
        const Block b = BlockAt(body, g, k);
        int64_t tile = -1;
        int flip = 0;
        for (int f = 0; f < (flips ? 4 : 1) && tile < 0; ++f)
          for (size_t t = 0; t < tiles.size() && tile < 0; ++t)
            if (Mirrored(tiles[t], c.w, c.h, f) == b) {
              tile = static_cast<int64_t>(t);
              flip = f;
            }
        if (tile < 0) {
          tile = static_cast<int64_t>(tiles.size());
          tiles.push_back(b);
          first.push_back(k);
        }
        map.push_back(static_cast<uint32_t>(tile));
        flipped.push_back(static_cast<uint8_t>(flip));
      }
      // Chunky, whose blocks are their pixels, and a layout that packs them.
      for (const Layout* layout : {&Chunky(), &planar}) {
        std::vector<uint8_t> packed;
        for (const Block& t : tiles) {
          std::vector<uint8_t> bytes(static_cast<size_t>(layout->BlockBytes(c.w, c.h)));
          ASSERT_TRUE(layout->Pack(t.data(), c.w, c.w, c.h, bytes.data()));
          packed.insert(packed.end(), bytes.begin(), bytes.end());
        }
        for (const uint64_t bits : {~uint64_t{0}, uint64_t{0}, uint64_t{0x8000000000000003}}) {
          const int workers = bits == 0 ? 1 : 4;
          const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " " +
                                   std::string(layout->Name()) + (flips ? " flips" : "") + " hash bits " +
                                   std::to_string(bits) + ", " + std::to_string(workers) + " workers";
          TileSet set;
          TileFault fault;
          ASSERT_TRUE(FindTiles(view, g, *layout, flips, set, fault, workers, bits)) << what;
          EXPECT_EQ(set.map, map) << what;
          EXPECT_EQ(set.first, first) << what;
          EXPECT_EQ(set.bytes, packed) << what;
          EXPECT_EQ(set.flips, flips ? flipped : std::vector<uint8_t>()) << what;
          EXPECT_LT(set.tiles(), g.BlockCount()) << what << ": nothing repeated";
        }
      }
    }
  }
}

// Blocks are told apart by their indices, which holds only while a layout
// packs blocks that differ into bytes that differ: every layout, and a mask
// beside it, keeps each index that fits.
TEST(FindTiles, EveryLayoutPacksBlocksThatDifferIntoBytesThatDiffer) {
  constexpr int kW = 5, kH = 3;
  std::mt19937 rng(7);
  for (const LayoutSpec& spec : testing_support::AllLayoutSpecs()) {
    const Layout& base = LayoutFor(spec);
    const MaskedLayout masked(base, 1);
    for (const Layout* layout : {&base, static_cast<const Layout*>(&masked)}) {
      const auto n = static_cast<size_t>(layout->BlockBytes(kW, kH));
      for (int round = 0; round < 50; ++round) {
        Block a(kW * kH), b;
        for (uint8_t& p : a) p = static_cast<uint8_t>(rng() % static_cast<unsigned>(base.Colours()));
        b = a;
        uint8_t& p = b[rng() % b.size()];
        p = static_cast<uint8_t>((p + 1 + rng() % static_cast<unsigned>(base.Colours() - 1)) % base.Colours());
        std::vector<uint8_t> pa(n), pb(n);
        ASSERT_TRUE(layout->Pack(a.data(), kW, kW, kH, pa.data()));
        ASSERT_TRUE(layout->Pack(b.data(), kW, kW, kH, pb.data()));
        EXPECT_NE(pa, pb) << testing_support::LayoutName(spec) << (layout == &base ? "" : " masked");
      }
    }
  }
}

TEST(FindTiles, AnIndexTheLayoutCannotHoldNamesItsBlockAndPlace) {
  // Four 2 x 2 blocks in a row; block 2 (new) holds 5 where two bits hold 3.
  const Grid g{2, 2, 0, 4, 1, 8};
  std::vector<uint8_t> body(16, 1);
  body[8 + 5] = 5;  // block 2, x 1, y 1
  TileSet set;
  TileFault fault;
  EXPECT_FALSE(FindTiles(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), g,
                         LayoutFor({LayoutKind::kPacked, 2, BitOrder::kMsb}), true, set, fault));
  EXPECT_EQ(fault.block, 2);
  EXPECT_EQ(fault.pixel.x, 1);
  EXPECT_EQ(fault.pixel.y, 1);
  EXPECT_EQ(fault.pixel.colour, 5);
}

}  // namespace
}  // namespace terevox::pixels
