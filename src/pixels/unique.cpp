#include "pixels/unique.h"

#include <algorithm>
#include <cstring>

namespace terevox::pixels {

namespace {

uint64_t Hash(const uint8_t* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; k < n; ++k) h = (h ^ p[k]) * 0x100000001B3ull;
  h ^= h >> 29;
  return h * 0xC4CEB9FE1A85EC53ull;
}

// The distinct blocks' packed bytes by open addressing: slots hold a tile
// number + 1.
class TileIndex {
 public:
  TileIndex(int64_t blocks, TileSet& set) : set_(set) {
    size_t size = 16;
    while (size < static_cast<size_t>(blocks) * 2) size *= 2;
    slots_.assign(size, 0);
  }
  // The tile whose bytes equal `bytes`, or -1; `hash` their Hash.
  int64_t Find(const uint8_t* bytes, uint64_t hash, size_t& slot) const {
    const size_t n = static_cast<size_t>(set_.block_bytes);
    for (slot = hash & (slots_.size() - 1); slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      const int64_t t = static_cast<int64_t>(slots_[slot]) - 1;
      if (hashes_[static_cast<size_t>(t)] == hash && (n == 0 || std::memcmp(set_.Tile(t), bytes, n) == 0)) return t;
    }
    return -1;
  }
  int64_t Add(const uint8_t* bytes, uint64_t hash, size_t slot, int64_t block) {
    set_.bytes.insert(set_.bytes.end(), bytes, bytes + set_.block_bytes);
    set_.first.push_back(block);
    hashes_.push_back(hash);
    slots_[slot] = static_cast<uint32_t>(set_.tiles());
    return set_.tiles() - 1;
  }

 private:
  TileSet& set_;
  std::vector<uint32_t> slots_;
  std::vector<uint64_t> hashes_;
};

}  // namespace

void Mirror(const uint8_t* in, int64_t width, int64_t height, uint8_t flips, uint8_t* out) {
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = in + ((flips & kFlipV) != 0 ? height - 1 - y : y) * width;
    uint8_t* to = out + y * width;
    if ((flips & kFlipH) != 0) std::reverse_copy(row, row + width, to);
    else std::memcpy(to, row, static_cast<size_t>(width));
  }
}

bool FindTiles(std::string_view body, const Grid& grid, const Layout& layout, bool flips, TileSet& set,
               TileFault& fault) {
  set = {};
  const int64_t w = std::max<int64_t>(grid.BlockSize_X, 0), h = std::max<int64_t>(grid.BlockSize_Y, 0);
  const int64_t blocks = grid.Empty() ? 0 : grid.BlockCount();
  set.block_bytes = layout.BlockBytes(w, h);
  set.map.resize(static_cast<size_t>(blocks));
  if (flips) set.flips.assign(static_cast<size_t>(blocks), 0);
  TileIndex index(blocks, set);
  const auto pixels = static_cast<size_t>(w * h);
  std::vector<uint8_t> block(pixels), mirrored(pixels);
  std::vector<uint8_t> packed(static_cast<size_t>(set.block_bytes) + 1);
  const auto size = static_cast<int64_t>(body.size());
  const auto* data = reinterpret_cast<const uint8_t*>(body.data());
  const auto pack = [&](const uint8_t* rows, int64_t k) {
    if (layout.Pack(rows, w, w, h, packed.data(), &fault.pixel)) return true;
    fault.block = k;
    return false;
  };
  for (int64_t k = 0; k < blocks; ++k) {
    for (int64_t y = 0; y < h; ++y) {
      const int64_t at = grid.RowStart(k, y);
      const int64_t n = std::clamp<int64_t>(size - at, 0, w);
      uint8_t* row = block.data() + y * w;
      if (n > 0) std::memcpy(row, data + at, static_cast<size_t>(n));
      std::memset(row + n, 0, static_cast<size_t>(w - n));
    }
    if (!pack(block.data(), k)) return false;
    const uint64_t hash = Hash(packed.data(), static_cast<size_t>(set.block_bytes));
    size_t slot = 0;
    int64_t t = index.Find(packed.data(), hash, slot);
    // A mirrored block is found by mirroring it back: the earlier tile
    // mirrored as the entry says is this block.
    for (uint8_t f = kFlipH; flips && t < 0 && f <= (kFlipH | kFlipV); ++f) {
      Mirror(block.data(), w, h, f, mirrored.data());
      if (!pack(mirrored.data(), k)) return false;
      size_t other = 0;
      t = index.Find(packed.data(), Hash(packed.data(), static_cast<size_t>(set.block_bytes)), other);
      if (t >= 0) set.flips[static_cast<size_t>(k)] = f;
    }
    if (t < 0) {
      if (flips) pack(block.data(), k);  // the block itself again, not its last mirror
      t = index.Add(packed.data(), hash, slot, k);
    }
    set.map[static_cast<size_t>(k)] = static_cast<uint32_t>(t);
  }
  return true;
}

}  // namespace terevox::pixels
