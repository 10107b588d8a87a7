// Tile sets with masks and compression: the distinct blocks are what gets a
// mask after it and what is packed into streams, one each; the map (and
// attribute bytes) after them stay unpacked. nasm assembles each listing to
// the bytes worked out here from the rules, the tables point at the distinct
// blocks and their masks, and --decode of the listing in every syntax gives
// nasm's bytes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compress/compress.h"
#include "support/run_terevox.h"
#include "support/scratch.h"
#include "support/tile_pictures.h"

namespace terevox {
namespace {

using namespace testing_support;

constexpr uint8_t kClear = 0;  // the see-through colour

// A tile as the listing holds it: chunky data, with a mask its see-through
// pixels as 0 and then the mask (0FFh where see-through).
std::string Laid(const Block& tile, bool mask) {
  std::string data, and_mask;
  for (uint8_t c : tile) {
    data += static_cast<char>(mask && c == kClear ? 0 : c);
    and_mask += static_cast<char>(c == kClear ? 0xFF : 0);
  }
  return mask ? data + and_mask : data;
}

unsigned Word(const std::string& bin, size_t at) {
  return static_cast<uint8_t>(bin[at]) | static_cast<unsigned>(static_cast<uint8_t>(bin[at + 1])) << 8;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  bool flips, mask;
  compress::Format packed;
};

std::vector<std::string> Args(const Picture& p, const Case& c, const std::string& syntax, bool labels) {
  std::vector<std::string> args = Grid(p);
  args.insert(args.end(), {"--label=lv", "--syntax=" + syntax, "--tilemap"});
  if (labels) args.push_back("--tile-labels");
  args.insert(args.end(), c.args.begin(), c.args.end());
  return args;
}

// Reads the listed tiles off the front of `bin` (streams unpacked), checks
// each against the rules' tile, and gives where each began.
std::vector<size_t> ExpectTiles(const std::string& bin, const Case& c, const Expected& e, size_t& at) {
  std::vector<size_t> starts;
  at = 0;
  for (size_t t = 0; t < e.tiles.size(); ++t) {
    SCOPED_TRACE("tile " + std::to_string(t));
    starts.push_back(at);
    const std::string want = Laid(e.tiles[t], c.mask);
    if (c.packed == compress::Format::kNone) {
      EXPECT_EQ(bin.substr(at, want.size()), want);
      at += want.size();
      continue;
    }
    if (at + 2 > bin.size()) {
      ADD_FAILURE() << "the listing ends before its stream";
      return starts;
    }
    const size_t n = Word(bin, at);
    std::vector<uint8_t> got;
    EXPECT_TRUE(n <= bin.size() - at - 2 &&
                compress::Unpack(c.packed, reinterpret_cast<const uint8_t*>(bin.data()) + at + 2, n, got));
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
    at += 2 + n;
  }
  return starts;
}

std::string MapBytes(const Expected& e, bool flips) {
  std::string map, attrs;
  for (size_t k = 0; k < e.map.size(); ++k) {
    map += static_cast<char>(e.map[k]);
    attrs += static_cast<char>(((e.flips[k] & 1) ? 0x20 : 0) | ((e.flips[k] & 2) ? 0x40 : 0));
  }
  return flips ? map + attrs : map;
}

TEST(TileCombinations, MasksAndStreamsHoldTheDistinctBlocks) {
  if (std::system("nasm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  using compress::Format;
  const Case cases[] = {
      {"unique, mask", {"--unique", "--transparent=0", "--mask"}, false, true, Format::kNone},
      {"unique with flips, mask", {"--unique=flips", "--transparent=0", "--mask"}, true, true, Format::kNone},
      {"unique, packbits", {"--unique", "--compress=packbits"}, false, false, Format::kPackBits},
      {"unique with flips, lz4", {"--unique=flips", "--compress=lz4"}, true, false, Format::kLz4},
      {"unique, mask, lz4", {"--unique", "--transparent=0", "--mask", "--compress=lz4"}, false, true, Format::kLz4},
      {"the identity map, packbits", {"--compress=packbits"}, false, false, Format::kPackBits},
  };
  const Picture pictures[] = {Made(4, 4, 0, 6, 4, 24, 16, 1), Made(3, 2, 1, 5, 5, 20, 15, 2)};
  for (const Case& c : cases) {
    for (const Picture& p : pictures) {
      SCOPED_TRACE(std::string(c.name) + ", blocks " + std::to_string(p.w) + "x" + std::to_string(p.h));
      const std::string in = dir.Make("level.png", Png(p));
      const bool unique = c.args[0].rfind("--unique", 0) == 0;
      Expected e = Work(p, c.flips);
      if (!unique) {  // every block listed, the map numbering them
        e.tiles.clear();
        for (int k = 0; k < p.across * p.down; ++k) {
          e.tiles.push_back(BlockAt(p, k));
          e.map[static_cast<size_t>(k)] = k;
        }
      }
      // Without tile labels: the tiles, then the map.
      std::vector<std::string> args = Args(p, c, "nasm", false);
      args.insert(args.end(), {in, dir / "plain.asm"});
      const Outcome plain = RunTerevox(args, dir.path());
      ASSERT_EQ(plain.status, 0) << plain.err;
      const std::string bin = Assembled(dir, ReadFile(dir / "plain.asm"));
      size_t at = 0;
      ExpectTiles(bin, c, e, at);
      EXPECT_EQ(bin.substr(std::min(at, bin.size())), MapBytes(e, c.flips));

      // With tile labels the tables follow the tiles: NAME_table at each
      // distinct block (its stream's length word), NAME_mask_table at its mask.
      args = Args(p, c, "nasm", true);
      args.insert(args.end(), {in, "-"});
      const Outcome labelled = RunTerevox(args, dir.path());
      ASSERT_EQ(labelled.status, 0) << labelled.err;
      const std::string with_tables = Assembled(dir, labelled.out);
      const std::vector<size_t> starts = ExpectTiles(with_tables, c, e, at);
      const size_t tables = c.mask && c.packed == Format::kNone ? 2 : 1;
      ASSERT_EQ(with_tables.size(), at + tables * 2 * e.tiles.size() + MapBytes(e, c.flips).size());
      for (size_t t = 0; t < e.tiles.size(); ++t) {
        EXPECT_EQ(Word(with_tables, at + 2 * t), starts[t]) << "NAME_table " << t;
        if (tables == 2) {
          EXPECT_EQ(Word(with_tables, at + 2 * (e.tiles.size() + t)), starts[t] + e.tiles[t].size())
              << "NAME_mask_table " << t;
        }
      }

      // Every syntax decodes to nasm's bytes.
      for (const char* syntax : {"classic", "masm", "gas", "ca65", "c"}) {
        SCOPED_TRACE(syntax);
        args = Args(p, c, syntax, false);
        args.insert(args.end(), {in, dir / "level.lst"});
        const Outcome listed = RunTerevox(args, dir.path());
        ASSERT_EQ(listed.status, 0) << listed.err;
        const Outcome decoded = RunTerevox({"--decode", dir / "level.lst", dir / "level.bin"}, dir.path());
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_TRUE(ReadFile(dir / "level.bin") == bin);
      }
    }
  }
}

// The frame counts the distinct blocks whatever they are listed as, and each
// distinct block's comment names where it first appears.
TEST(TileCombinations, BlockCommentsNameEachDistinctBlocksFirstPlace) {
  ScratchDir dir;
  const Picture p = Made(4, 4, 0, 6, 4, 24, 16, 1);
  const std::string in = dir.Make("level.png", Png(p));
  const Expected e = Work(p, false);
  std::vector<int> firsts;
  for (size_t k = 0; k < e.map.size(); ++k)
    if (e.map[k] == static_cast<int>(firsts.size())) firsts.push_back(static_cast<int>(k));
  const std::vector<std::vector<std::string>> options = {
      {"--transparent=0", "--mask"}, {"--compress=lz4"}, {"--transparent=0", "--sprite-code=13h"}};
  for (const auto& extra : options) {
    SCOPED_TRACE(extra.back());
    Case c{"", extra, false, false, compress::Format::kNone};
    c.args.insert(c.args.begin(), "--unique");
    std::vector<std::string> args = Args(p, c, "nasm", true);
    args.insert(args.end(), {in, "-"});
    const Outcome o = RunTerevox(args, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("unique blocks...: " + std::to_string(e.tiles.size()) + " distinct of 24"),
              std::string::npos);
    for (size_t t = 0; t < firsts.size(); ++t) {
      const int k = firsts[t];
      const std::string head = "; block " + std::to_string(t) + " (x " + std::to_string(k % 6 * 4) + ", y " +
                               std::to_string(k / 6 * 4) + ")";
      EXPECT_NE(o.out.find(head), std::string::npos) << head;
      EXPECT_NE(o.out.find("\nlv_" + std::to_string(t) + ":"), std::string::npos);
    }
    EXPECT_EQ(o.out.find("\nlv_" + std::to_string(firsts.size()) + ":"), std::string::npos);
  }
}

}  // namespace
}  // namespace terevox
