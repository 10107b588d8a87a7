// Pictures of a grid of known tiles for the tile set tests, and the tile
// set, map and mirrorings the rules give for them, worked out by comparing
// every block with every tile found so far.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/scratch.h"

namespace terevox::testing_support {

using Block = std::vector<uint8_t>;

struct Picture {
  int w = 0, h = 0;          // pixels of a block
  int space = 0;             // gap between blocks
  int across = 0, down = 0;  // grid
  int width = 0, height = 0;  // picture
  std::vector<uint8_t> pixels;
};

// The block at grid place k as the listing reads it: rows of w pixels
// from each row's start, zeros past the picture's end.
inline Block BlockAt(const Picture& p, int k) {
  Block b;
  const int64_t start = int64_t{k / p.across} * (p.h + p.space) * p.width + int64_t{k % p.across} * (p.w + p.space);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int64_t at = start + int64_t{y} * p.width + x;
      b.push_back(at < static_cast<int64_t>(p.pixels.size()) ? p.pixels[static_cast<size_t>(at)] : 0);
    }
  return b;
}

inline Block Mirrored(const Block& b, int w, int h, int flips) {
  Block m(b.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m[static_cast<size_t>(y * w + x)] =
          b[static_cast<size_t>(((flips & 2) ? h - 1 - y : y) * w + ((flips & 1) ? w - 1 - x : x))];
  return m;
}

struct Expected {
  std::vector<Block> tiles;
  std::vector<int> map, flips;
};

// The rules, by comparing every block with every tile found so far.
inline Expected Work(const Picture& p, bool flips) {
  Expected e;
  for (int k = 0; k < p.across * p.down; ++k) {
    const Block b = BlockAt(p, k);
    int tile = -1, flip = 0;
    for (int f = 0; f < (flips ? 4 : 1) && tile < 0; ++f)
      for (size_t t = 0; t < e.tiles.size() && tile < 0; ++t)
        if (Mirrored(e.tiles[t], p.w, p.h, f) == b) {
          tile = static_cast<int>(t);
          flip = f;
        }
    if (tile < 0) {
      tile = static_cast<int>(e.tiles.size());
      e.tiles.push_back(b);
    }
    e.map.push_back(tile);
    e.flips.push_back(flip);
  }
  return e;
}

// A picture of the grid's blocks chosen from a few tiles and their mirrors.
inline Picture Made(int w, int h, int space, int across, int down, int width, int height, unsigned seed) {
  Picture p{w, h, space, across, down, width, height, {}};
  p.pixels.assign(static_cast<size_t>(width * height), 0);
  std::mt19937 rng(seed);
  std::vector<Block> kinds(3);
  for (Block& b : kinds)
    for (int i = 0; i < w * h; ++i) b.push_back(static_cast<uint8_t>(rng() % 4));
  for (int k = 0; k < across * down; ++k) {
    const Block b = Mirrored(kinds[rng() % kinds.size()], w, h, static_cast<int>(rng() % 4));
    const int x0 = (k % across) * (w + space), y0 = (k / across) * (h + space);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x0 + x < width && y0 + y < height)
          p.pixels[static_cast<size_t>((y0 + y) * width + x0 + x)] = b[static_cast<size_t>(y * w + x)];
  }
  return p;
}

inline std::string Png(const Picture& p) {
  Sprite s = Pattern(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 4);
  s.pixels = p.pixels;
  return PngFile(s);
}

// The command line's options for the picture's grid in block mode.
inline std::vector<std::string> Grid(const Picture& p) {
  return {"-mblock",
          "--blocksize-x=" + std::to_string(p.w),
          "--blocksize-y=" + std::to_string(p.h),
          "--blockspace=" + std::to_string(p.space),
          "--blocknumber-x=" + std::to_string(p.across),
          "--blocknumber-y=" + std::to_string(p.down)};
}

// The bytes nasm assembles `listing` to, or a text no listing gives.
inline std::string Assembled(const ScratchDir& dir, const std::string& listing) {
  const std::string asm_path = dir / "tiles.asm", bin = dir / "tiles.bin";
  WriteFile(asm_path, listing);
  const std::string command = "nasm -f bin -o '" + bin + "' '" + asm_path + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "(nasm refused it)";
  return ReadFile(bin);
}

}  // namespace terevox::testing_support
