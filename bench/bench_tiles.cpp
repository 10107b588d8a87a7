// Tile sets and maps: the real terevox binary on a 4096 x 4096 picture of
// 8 x 8 tiles (262,144 blocks), --unique=flips --tilemap against the same
// block listing without them, with one worker and with the default count.
// Two pictures: a level drawn from 256 tiles, each placed mirrored at random
// (few distinct tiles, a small listing), and one drawn from 60,000 (most
// blocks new: the most hashing, a listing nearly as long as the blocks' and
// a map of words besides; more than 65,536 distinct tiles fit no word
// entry). Runs are interleaved; figures are medians, of wall and of CPU
// time (user and system: a machine shared with other work slows the wall
// figures more).
//
//   bench_tiles [--rounds=N] [DIR]   (scratch in DIR, default /dev/shm or $TMPDIR)
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/scratch.h"

#include "child.h"

namespace {

using namespace terevox::testing_support;

constexpr uint32_t kSide = 4096;
constexpr int kTile = 8;

// A level: each 8 x 8 place holds one of `kinds` random tiles, mirrored
// left-right and top-bottom at random.
Sprite Level(int kinds) {
  Sprite s = Pattern(kSide, kSide, 16);
  std::mt19937 rng(24);
  std::vector<std::vector<uint8_t>> tiles(static_cast<size_t>(kinds), std::vector<uint8_t>(kTile * kTile));
  for (auto& t : tiles)
    for (uint8_t& p : t) p = static_cast<uint8_t>(rng() & 15);
  for (uint32_t ty = 0; ty < kSide / kTile; ++ty)
    for (uint32_t tx = 0; tx < kSide / kTile; ++tx) {
      const auto& t = tiles[rng() % tiles.size()];
      const unsigned flips = rng() & 3;
      for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
          const int from_x = (flips & 1) ? kTile - 1 - x : x, from_y = (flips & 2) ? kTile - 1 - y : y;
          s.pixels[(ty * kTile + static_cast<uint32_t>(y)) * kSide + tx * kTile + static_cast<uint32_t>(x)] =
              t[static_cast<size_t>(from_y * kTile + from_x)];
        }
    }
  return s;
}

bool Run(const std::string& dir, int rounds) {
  const std::string output = dir + "/tiles.asm";
  const std::vector<std::string> grid = {TEREVOX_BINARY,        "--mode=block",   "--blocksize-x=8",
                                         "--blocksize-y=8",     "--blockspace=0", "--blocknumber-x=512",
                                         "--blocknumber-y=512", "--maxsize=4096"};
  std::printf("%u x %u picture of 8 x 8 tiles (%u blocks); medians of %d interleaved rounds\n", kSide, kSide,
              (kSide / kTile) * (kSide / kTile), rounds);
  std::printf("%-48s %9s %9s %10s\n", "run", "seconds", "CPU s", "output MB");
  bool met = true;
  const struct {
    const char* name;
    int kinds;
  } pictures[] = {{"level of 256 tiles", 256}, {"level of 60000 tiles", 60000}};
  for (const auto& picture : pictures) {
    const std::string input = dir + "/level.png";
    WriteFile(input, PngFile(Level(picture.kinds)));
    for (const char* jobs : {"--jobs=1", ""}) {
      std::vector<std::string> plain = grid, tiles = grid;
      tiles.insert(tiles.end(), {"--unique=flips", "--tilemap"});
      for (auto* args : {&plain, &tiles}) {
        if (*jobs != 0) args->push_back(jobs);
        args->insert(args->end(), {input, output});
      }
      std::vector<double> plain_s, tiles_s, plain_cpu, tiles_cpu;
      long long plain_bytes = 0, tiles_bytes = 0;
      for (int r = 0; r < rounds; ++r) {
        unlink(output.c_str());
        const bench::Timing p = bench::RunOrThrow(plain);
        plain_s.push_back(p.seconds);
        plain_cpu.push_back(p.cpu_seconds);
        plain_bytes = bench::FileSize(output);
        unlink(output.c_str());
        const bench::Timing t = bench::RunOrThrow(tiles);
        tiles_s.push_back(t.seconds);
        tiles_cpu.push_back(t.cpu_seconds);
        tiles_bytes = bench::FileSize(output);
      }
      unlink(output.c_str());
      const double a = bench::Median(plain_s), b = bench::Median(tiles_s);
      const double a_cpu = bench::Median(plain_cpu), b_cpu = bench::Median(tiles_cpu);
      const std::string name = std::string(picture.name) + (*jobs != 0 ? ", N=1" : ", N=default");
      std::printf("%-48s %9.3f %9.3f %10.1f\n", (name + ", blocks").c_str(), a, a_cpu, plain_bytes / 1e6);
      std::printf("%-48s %9.3f %9.3f %10.1f\n", (name + ", --unique=flips --tilemap").c_str(), b, b_cpu,
                  tiles_bytes / 1e6);
      std::printf("  %-44s %8.2fx  (target <= 2.00x)  %s\n", "tile set and map / blocks", b / a,
                  b <= 2 * a ? "met" : "MISSED");
      std::printf("  %-44s %8.2fx\n", "the same in CPU time", b_cpu / a_cpu);
      met = met && b <= 2 * a;
    }
    unlink(input.c_str());
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "bench_tiles [--rounds=N] [DIR]";
  int rounds = 5;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--rounds=%d", &rounds) == 1) continue;
    bench::TakeOperand(argv[i], kUsage, base);
  }
  if (base.empty()) base = bench::DefaultScratchBase();
  try {
    const ScratchDir scratch(base, "terevox-bench-tiles");
    return Run(scratch.path().string(), std::max(1, rounds)) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
