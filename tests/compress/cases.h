// The inputs every packer and unpacker is checked on: the edges of each
// format (empty, one byte, runs and copies around 128, matches around the
// LZ4 limits) and data of the kinds a listing holds.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace terevox::compress::testing {

struct PackCase {
  std::string name;
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int range = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(range));
  return v;
}

inline std::vector<PackCase> PackCases() {
  std::vector<PackCase> cases = {
      {"empty", {}},
      {"one byte", {0x80}},
      {"two equal", {7, 7}},
      {"all equal", std::vector<uint8_t>(5000, 0x41)},
      {"random", RandomBytes(4096, 1)},
      {"random 64K-1", RandomBytes(65535, 2)},
      {"few values", RandomBytes(3000, 3, 3)},
  };
  // Runs of every length around a header's limit, between distinct bytes.
  for (size_t n : {1, 2, 3, 127, 128, 129, 130, 255, 256, 257}) {
    std::vector<uint8_t> run = {1, 2};
    run.insert(run.end(), n, 0xAA);
    run.push_back(3);
    cases.push_back({"run of " + std::to_string(n), run});
    // A copy of n distinct-neighbour bytes, then a run.
    std::vector<uint8_t> copy;
    for (size_t i = 0; i < n; ++i) copy.push_back(static_cast<uint8_t>(i * 7 + 1));
    copy.insert(copy.end(), 3, 0);
    cases.push_back({"copy of " + std::to_string(n), copy});
  }
  // A pattern repeated: LZ4 matches of lengths around 4, 15, 19 and 270.
  for (size_t n : {4, 5, 15, 18, 19, 20, 270, 271}) {
    std::vector<uint8_t> v = RandomBytes(n, 10 + static_cast<uint32_t>(n));
    const std::vector<uint8_t> head = v;
    v.insert(v.end(), {9, 9, 8});
    v.insert(v.end(), head.begin(), head.end());
    v.insert(v.end(), head.begin(), head.end());
    cases.push_back({"match of " + std::to_string(n), v});
  }
  // Something like a sprite: rows of transparent zeros around a shape.
  std::vector<uint8_t> sprite(32 * 32, 0);
  for (int y = 4; y < 28; ++y)
    for (int x = 8 - y % 5; x < 24 + y % 3; ++x) sprite[static_cast<size_t>(y * 32 + x)] = static_cast<uint8_t>(x ^ y);
  cases.push_back({"sprite", sprite});
  return cases;
}

}  // namespace terevox::compress::testing
