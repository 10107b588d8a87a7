#include "pixels/unique.h"

#include <algorithm>
#include <cstring>

#include "base/threads.h"

namespace terevox::pixels {

namespace {

uint64_t Load8(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// One step of a row's hash: a bijection of the word for a given h, so that
// rows of up to 8 pixels that differ never hash alike.
uint64_t Mix(uint64_t h, uint64_t w) { return (h ^ w) * 0xFF51AFD7ED558CCDull; }

constexpr uint64_t kRowSeed = 0x9E3779B97F4A7C15ull;

// A row's hash: its 8-byte words, then its last bytes one at a time.
uint64_t RowHash(const uint8_t* row, int64_t width) {
  uint64_t h = kRowSeed;
  int64_t x = 0;
  for (; x + 8 <= width; x += 8) h = Mix(h, Load8(row + x));
  for (; x < width; ++x) h = (h ^ row[x]) * 0x100000001B3ull;
  return h;
}

// RowHash of the row reversed, without reversing it: the reversed row's
// words are the row's last words with their bytes swapped.
uint64_t ReversedRowHash(const uint8_t* row, int64_t width) {
  uint64_t h = kRowSeed;
  int64_t x = width;
  for (; x >= 8; x -= 8) h = Mix(h, __builtin_bswap64(Load8(row + x - 8)));
  for (; x > 0; --x) h = (h ^ row[x - 1]) * 0x100000001B3ull;
  return h;
}

uint64_t Finish(uint64_t h) {
  h = (h ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 32);
}

// The key a block is filed under: its hash from its rows' hashes; with
// flips the least of the hashes of its four mirrors, which every mirror of
// it shares (left-right takes the reversed rows' hashes, top-bottom the rows
// upwards), so that one look-up finds a block in any of them.
uint64_t Key(const uint64_t* rows, const uint64_t* reversed, int64_t height, bool flips, uint64_t keep) {
  constexpr uint64_t kStep = 0xC2B2AE3D27D4EB4Full;
  const auto h = static_cast<uint64_t>(height);
  uint64_t down = h, left = h, up = h, both = h;
  if (!flips) {
    for (int64_t y = 0; y < height; ++y) down = down * kStep + rows[y];
    return Finish(down) & keep;
  }
  for (int64_t y = 0, z = height - 1; y < height; ++y, --z) {
    down = down * kStep + rows[y];
    left = left * kStep + reversed[y];
    up = up * kStep + rows[z];
    both = both * kStep + reversed[z];
  }
  return std::min({Finish(down), Finish(left), Finish(up), Finish(both)}) & keep;
}

// A block's rows: row y at at + y * stride.
struct Rows {
  const uint8_t* at;
  int64_t stride;
  const uint8_t* Row(int64_t y) const { return at + y * stride; }
};

bool SameRow(const uint8_t* a, const uint8_t* b, int64_t width) {
  int64_t x = 0;
  for (; x + 8 <= width; x += 8)
    if (Load8(a + x) != Load8(b + x)) return false;
  for (; x < width; ++x)
    if (a[x] != b[x]) return false;
  return true;
}

// Row a is row b reversed.
bool SameReversed(const uint8_t* a, const uint8_t* b, int64_t width) {
  int64_t x = 0;
  for (; x + 8 <= width; x += 8)
    if (Load8(a + x) != __builtin_bswap64(Load8(b + width - x - 8))) return false;
  for (; x < width; ++x)
    if (a[x] != b[width - 1 - x]) return false;
  return true;
}

// The distinct blocks' pixels by open addressing; a slot holds a tile
// number + 1 and the upper half of its hash, so that most misses are told
// without touching the tile.
class TileIndex {
 public:
  // The tiles' pixels go to `store`, or (null) to a store of its own.
  TileIndex(int64_t blocks, int64_t width, int64_t height, std::vector<uint8_t>* store)
      : width_(width), height_(height), pixels_(store != nullptr ? *store : own_) {
    size_t size = 16;
    while (size < static_cast<size_t>(blocks) * 2) size *= 2;
    slots_.assign(size, Slot{});
  }
  int64_t tiles() const { return tiles_; }

  // The tile whose pixels are the block's, or (`flips`) are the block's
  // mirrored as `flip` then says, preferring none, left-right, top-bottom,
  // both; `key` is the block's Key. -1 when there is none, with `slot`
  // where the key goes. Tiles differ in every mirror, so one at most can
  // match.
  int64_t Find(const Rows& block, uint64_t key, bool flips, uint8_t& flip, size_t& slot) const {
    const auto tag = static_cast<uint32_t>(key >> 32);
    for (slot = key & (slots_.size() - 1); slots_[slot].tile != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].tag != tag) continue;
      const int64_t t = static_cast<int64_t>(slots_[slot].tile) - 1;
      for (uint8_t f = 0; f <= (flips ? kFlipH | kFlipV : 0); ++f)
        if (Same(t, block, f)) {
          flip = f;
          return t;
        }
    }
    return -1;
  }
  void Add(const Rows& block, uint64_t key, size_t slot) {
    const size_t at = pixels_.size();
    pixels_.resize(at + static_cast<size_t>(width_ * height_));
    for (int64_t y = 0; width_ > 0 && y < height_; ++y)  // a block without width has no pixels
      std::memcpy(pixels_.data() + at + y * width_, block.Row(y), static_cast<size_t>(width_));
    slots_[slot] = {static_cast<uint32_t>(++tiles_), static_cast<uint32_t>(key >> 32)};
  }

 private:
  struct Slot {
    uint32_t tile = 0;
    uint32_t tag = 0;
  };
  // Tile t's pixels mirrored as `flips` says equal the block's.
  bool Same(int64_t t, const Rows& block, uint8_t flips) const {
    const uint8_t* tile = pixels_.data() + t * width_ * height_;
    for (int64_t y = 0; y < height_; ++y) {
      const uint8_t* a = tile + ((flips & kFlipV) != 0 ? height_ - 1 - y : y) * width_;
      if (!((flips & kFlipH) != 0 ? SameReversed(a, block.Row(y), width_) : SameRow(a, block.Row(y), width_)))
        return false;
    }
    return true;
  }

  int64_t width_, height_;
  std::vector<uint8_t> own_;
  std::vector<uint8_t>& pixels_;  // the tiles' pixels, one after another
  std::vector<Slot> slots_;
  int64_t tiles_ = 0;
};

// Where a block's rows are: in the body, or copied with zeros to `copy`
// where the block reaches past either end.
Rows RowsOf(const uint8_t* data, int64_t size, const Grid& grid, int64_t k, int64_t w, int64_t h,
            std::vector<uint8_t>& copy) {
  const int64_t start = grid.BlockStart(k), last = start + (h - 1) * grid.MaxSize;
  if (grid.MaxSize >= 0 && start >= 0 && last <= size - w) return {data + start, grid.MaxSize};
  for (int64_t y = 0; w > 0 && y < h; ++y) {  // blocks without width have no rows to copy
    const int64_t from = start + y * grid.MaxSize;
    const int64_t n = from < 0 ? 0 : std::clamp<int64_t>(size - from, 0, w);
    uint8_t* row = copy.data() + y * w;
    if (n > 0) std::memcpy(row, data + from, static_cast<size_t>(n));
    std::memset(row + n, 0, static_cast<size_t>(w - n));
  }
  return {copy.data(), w};
}

// Blocks a share of the hashing takes at the least: fewer are not worth a
// thread.
constexpr int64_t kBlocksAShare = 4096;

}  // namespace

// Blocks are compared by their indices, which says the same as comparing
// them packed (a layout packs blocks that differ into bytes that differ),
// and lets a mirror be hashed from the rows' hashes alone: each block is
// hashed once (in shares on `workers` threads), then looked up once in grid
// order, and packed only when it is new.
bool FindTiles(std::string_view body, const Grid& grid, const Layout& layout, bool flips, TileSet& set,
               TileFault& fault, int workers, uint64_t hash_bits) {
  set = {};
  const int64_t w = std::max<int64_t>(grid.BlockSize_X, 0), h = std::max<int64_t>(grid.BlockSize_Y, 0);
  // Blocks without width or height are still the grid's blocks, all alike.
  const int64_t blocks = grid.BlockNumber_X > 0 && grid.BlockNumber_Y > 0 ? grid.BlockCount() : 0;
  set.block_bytes = layout.BlockBytes(w, h);
  set.map.resize(static_cast<size_t>(blocks));
  if (flips) set.flips.assign(static_cast<size_t>(blocks), 0);
  const auto size = static_cast<int64_t>(body.size());
  const auto* data = reinterpret_cast<const uint8_t*>(body.data());

  std::vector<uint64_t> keys(static_cast<size_t>(blocks));
  const int shares = static_cast<int>(std::clamp<int64_t>(blocks / kBlocksAShare, 1, std::max(workers, 1)));
  RunShares(shares, [&](int share) {
    std::vector<uint8_t> copy(static_cast<size_t>(w * h));
    std::vector<uint64_t> hashes(static_cast<size_t>(h)), reversed(static_cast<size_t>(h));
    for (int64_t k = blocks * share / shares, end = blocks * (share + 1) / shares; k < end; ++k) {
      const Rows rows = RowsOf(data, size, grid, k, w, h, copy);
      for (int64_t y = 0; y < h; ++y) {
        hashes[static_cast<size_t>(y)] = RowHash(rows.Row(y), w);
        if (flips) reversed[static_cast<size_t>(y)] = ReversedRowHash(rows.Row(y), w);
      }
      keys[static_cast<size_t>(k)] = Key(hashes.data(), reversed.data(), h, flips, hash_bits);
    }
  });

  // Chunky blocks are their pixels: the set's bytes are the index's store.
  const bool as_they_are = layout.RowsAsTheyAre() && set.block_bytes == w * h;
  TileIndex index(blocks, w, h, as_they_are ? &set.bytes : nullptr);
  std::vector<uint8_t> copy(static_cast<size_t>(w * h));
  std::vector<uint8_t> packed(static_cast<size_t>(set.block_bytes));
  for (int64_t k = 0; k < blocks; ++k) {
    const Rows rows = RowsOf(data, size, grid, k, w, h, copy);
    const uint64_t key = keys[static_cast<size_t>(k)];
    size_t slot = 0;
    uint8_t flip = 0;
    int64_t t = index.Find(rows, key, flips, flip, slot);
    if (t >= 0 && flips) set.flips[static_cast<size_t>(k)] = flip;
    if (t < 0) {
      // A repeat holds the pixels of a block packed before it, so only a new
      // block can hold one that the layout cannot.
      if (!as_they_are) {
        if (!layout.Pack(rows.at, rows.stride, w, h, packed.data(), &fault.pixel)) {
          fault.block = k;
          return false;
        }
        set.bytes.insert(set.bytes.end(), packed.begin(), packed.end());
      }
      set.first.push_back(k);
      t = index.tiles();
      index.Add(rows, key, slot);
    }
    set.map[static_cast<size_t>(k)] = static_cast<uint32_t>(t);
  }
  return true;
}

}  // namespace terevox::pixels
