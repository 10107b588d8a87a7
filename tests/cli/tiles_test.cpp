// Tile sets and maps: pictures made here from known tiles (repeats, mirrored
// repeats, gaps between blocks, a grid past the picture's end), whose
// distinct tiles, map and attribute bytes the test works out from the rules;
// nasm assembles the listing to exactly those bytes, and with flips every
// entry's tile mirrored as its bits say is the block at that place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"
#include "support/tile_pictures.h"

namespace terevox {
namespace {

using namespace testing_support;

// Extends the options of Grid(p) with a nasm listing that has no label but does have a tile map.
// Two tests below look up "--no-label" or "--syntax=nasm" by exact text with std::find and use the
// result without comparing it to end(), so both strings have to stay spelled this way.
std::vector<std::string> GridArgs(const Picture& p) {
  std::vector<std::string> args = Grid(p);
  args.insert(args.end(), {"--no-label", "--syntax=nasm", "--tilemap"});
  return args;
}

// The shell's status is 0 when nasm starts and exits cleanly; a missing command gives a nonzero
// one. Its output is discarded so it does not mix with the test log.
bool HaveNasm() { return std::system("nasm -v >/dev/null 2>&1") == 0; }

// Compares whole assembled listings, so the order counts too: the distinct tiles, then one map
// byte per block, then with flips one attribute byte per block.
TEST(TileSets, NasmAssemblesTheTilesMapAndAttributesTheRulesGive) {
  if (!HaveNasm()) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  // The grids are chosen against the picture sizes: 5 blocks of 3 pixels with gaps of 1 fill 20
  // columns exactly, while 4 rows of blocks 3 pixels tall need 12 lines where the third picture
  // has 10.
  const struct {
    const char* name;
    Picture picture;
  } cases[] = {
      {"a grid of repeats and mirrors", Made(4, 4, 0, 6, 4, 24, 16, 1)},
      {"gaps between blocks", Made(3, 2, 1, 5, 5, 20, 15, 2)},
      {"a grid past the picture's end", Made(4, 3, 0, 4, 4, 16, 10, 3)},
      {"blocks wider than tall", Made(8, 1, 2, 3, 6, 30, 18, 4)},
  };
  for (const auto& c : cases) {
    for (const bool flips : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flips ? ", flips" : ""));
      const Picture& p = c.picture;
      const std::string in = dir.Make("level.png", Png(p));
      std::vector<std::string> args = GridArgs(p);
      args.push_back(flips ? "--unique=flips" : "--unique");
      args.push_back(in);
      args.push_back("-");
      const Outcome o = RunTerevox(args, dir.path());
      ASSERT_EQ(o.status, 0) << o.err;
      const Expected e = Work(p, flips);
      std::string want;
      for (const Block& t : e.tiles) want.append(t.begin(), t.end());
      // One byte per entry is enough because the largest grid here has 25 blocks, so no tile
      // number passes 24.
      for (int n : e.map) want += static_cast<char>(n);
      // Without flips the condition is false at once and no attribute bytes are added. Bit 0 of a
      // block's flips becomes 20h and bit 1 becomes 40h, so a block mirrored both ways gives 60h.
      for (size_t k = 0; flips && k < e.flips.size(); ++k)
        want += static_cast<char>(((e.flips[k] & 1) ? 0x20 : 0) | ((e.flips[k] & 2) ? 0x40 : 0));
      EXPECT_EQ(Assembled(dir, o.out), want);
      const std::string remark = std::to_string(e.tiles.size()) + " distinct of " + std::to_string(e.map.size());
      EXPECT_NE(o.out.find("unique blocks...: " + remark), std::string::npos);
    }
  }
}

// Works backwards from the assembled bytes instead of predicting them: each map word is taken
// apart, its tile fetched and mirrored, and the result compared with the picture's own block. The
// order in which tiles were numbered therefore does not matter here.
TEST(TileSets, EveryWordEntryMirroredAsItsBitsSayIsTheBlockThere) {
  if (!HaveNasm()) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  const Picture p = Made(4, 4, 0, 8, 8, 32, 32, 7);
  const std::string in = dir.Make("level.png", Png(p));
  std::vector<std::string> args = GridArgs(p);
  // The entries need 10 bits for the tile number, as bits 10 and 11 hold the mirroring, and the
  // base adds 5 to each number.
  for (const char* a : {"--unique=flips", "--flip-bits=10,11", "--tile-base=5"}) args.push_back(a);
  args.push_back(in);
  args.push_back("-");
  const Outcome o = RunTerevox(args, dir.path());
  ASSERT_EQ(o.status, 0) << o.err;
  // The mirroring sits inside the map words, so a separate attribute array must not appear.
  EXPECT_EQ(o.out.find("_attrs"), std::string::npos);
  EXPECT_NE(o.out.find("_map_width equ 8\n"), std::string::npos);
  const std::string bin = Assembled(dir, o.out);
  // A block of 4x4 pixels at one byte each is 16 bytes, and the 8x8 grid has 64 blocks.
  const size_t tile_bytes = 16, blocks = 64;
  // The map takes 64 words, 128 bytes; what is left has to be whole tiles, or the division below
  // would round and the map would be looked for in the wrong place.
  ASSERT_EQ(bin.size() % tile_bytes, (blocks * 2) % tile_bytes);
  const size_t tiles = (bin.size() - blocks * 2) / tile_bytes;
  for (size_t k = 0; k < blocks; ++k) {
    const size_t at = tiles * tile_bytes + 2 * k;
    // The words are stored low byte first. The casts to uint8_t keep a byte of 80h or more from
    // being sign-extended into the upper bits.
    const unsigned entry = static_cast<uint8_t>(bin[at]) | static_cast<uint8_t>(bin[at + 1]) << 8;
    // Drops the flip bits, then takes off the tile base. An entry below 5 wraps to a huge unsigned
    // number, which the next assertion catches. For example 0C07h is tile 2 mirrored both ways.
    const unsigned tile = (entry & 0x3FF) - 5;
    ASSERT_LT(tile, tiles);
    const Block t(bin.begin() + static_cast<std::ptrdiff_t>(tile * tile_bytes),
                  bin.begin() + static_cast<std::ptrdiff_t>((tile + 1) * tile_bytes));
    // Moves bits 10 and 11 down to bits 0 and 1, the form Mirrored takes: 0800h gives 2.
    const int flips = ((entry >> 10) & 1) | ((entry >> 11) & 1) << 1;
    EXPECT_EQ(Mirrored(t, 4, 4, flips), BlockAt(p, static_cast<int>(k))) << k;
  }
}

// Covers the width of map entries: left to itself the listing goes over to words when the numbers
// need it, but an explicit byte width is refused rather than cut down.
TEST(TileSets, IdentityMapsWordsAndEntriesThatDoNotFit) {
  ScratchDir dir;
  const Picture p = Made(2, 2, 0, 20, 15, 40, 30, 9);
  const std::string in = dir.Make("level.png", Png(p));
  std::vector<std::string> args = GridArgs(p);
  args.push_back(in);
  args.push_back("-");
  // Without --unique the map numbers every block: 300 blocks need words.
  const Outcome identity = RunTerevox(args, dir.path());
  ASSERT_EQ(identity.status, 0) << identity.err;
  EXPECT_NE(identity.out.find("_map:\n   dw 0x0000,0x0001,"), std::string::npos) << identity.out;
  // Put at the front so that the input and output names stay the last two arguments.
  args.insert(args.begin(), "--map-entry=byte");
  const Outcome refused = RunTerevox(args, dir.path());
  EXPECT_EQ(refused.status, 1);
  // Entries 0 to 255 fit in a byte, so the first to fail is 256, which in rows of 20 is column 16
  // of row 12 (12 * 20 + 16).
  EXPECT_EQ(refused.err, "terevox: '" + in + "': the map entry of block (16, 12) is 256, more than 8 bits hold "
                         "(--map-entry)\n");
}

// --decode reads past the map's width and height constants in every syntax:
// the tiles, the map and the attributes come back, in bytes or words.
TEST(TileSets, DecodeGivesTheTilesMapAndAttributesBack) {
  ScratchDir dir;
  const Picture p = Made(4, 4, 1, 5, 3, 24, 15, 11);
  const std::string in = dir.Make("level.png", Png(p));
  const Expected e = Work(p, true);
  std::string tiles;
  for (const Block& t : e.tiles) tiles.append(t.begin(), t.end());
  // Both expected results begin with the same tiles; they differ in how the mirroring is stored
  // after them.
  std::string bytes = tiles, attrs, words = tiles;
  for (size_t k = 0; k < e.map.size(); ++k) {
    bytes += static_cast<char>(e.map[k]);
    attrs += static_cast<char>(((e.flips[k] & 1) ? 0x20 : 0) | ((e.flips[k] & 2) ? 0x40 : 0));
    // The word form puts flip bits 0 and 1 at bits 10 and 11, as --flip-bits=10,11 asks, and is
    // written low byte first: tile 3 with flips 2 is 0803h, the bytes 03 08.
    const unsigned entry = static_cast<unsigned>(e.map[k]) | static_cast<unsigned>(e.flips[k]) << 10;
    words += static_cast<char>(entry & 0xFF);
    words += static_cast<char>(entry >> 8);
  }
  bytes += attrs;
  for (const char* syntax : {"classic", "masm", "nasm", "gas", "ca65", "c"}) {
    for (const bool in_words : {false, true}) {
      SCOPED_TRACE(std::string(syntax) + (in_words ? ", flip bits" : ""));
      std::vector<std::string> args = GridArgs(p);
      // This test wants a labelled listing, so that the decoder also meets named tiles, maps and
      // constants.
      args.erase(std::find(args.begin(), args.end(), "--no-label"));
      *std::find(args.begin(), args.end(), "--syntax=nasm") = std::string("--syntax=") + syntax;
      args.push_back("--unique=flips");
      if (in_words) args.push_back("--flip-bits=10,11");
      args.push_back(in);
      args.push_back(dir / "level.lst");
      const Outcome listed = RunTerevox(args, dir.path());
      ASSERT_EQ(listed.status, 0) << listed.err;
      // No syntax is passed here, so the decoder has to recognise it from the listing itself.
      const Outcome decoded = RunTerevox({"--decode", dir / "level.lst", dir / "level.bin"}, dir.path());
      ASSERT_EQ(decoded.status, 0) << decoded.err;
      EXPECT_EQ(ReadFile(dir / "level.bin"), in_words ? words : bytes);
    }
  }
}

// Without a label the C listing's block values are bare, to go inside an
// initializer of the reader's own; the map's arrays still need size_t, and
// uint16_t for words, from the listing's own includes.
TEST(TileSets, CMapWithoutLabelCompiles) {
  // This test needs gcc instead of nasm, and is skipped where gcc does not run.
  if (std::system("gcc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gcc is not installed";
  ScratchDir dir;
  const Picture p = Made(4, 4, 0, 4, 3, 16, 12, 5);
  const std::string in = dir.Make("level.png", Png(p));
  for (const char* entries : {"--map-entry=word", "--map-entry=byte"}) {
    SCOPED_TRACE(entries);
    std::vector<std::string> args = GridArgs(p);
    *std::find(args.begin(), args.end(), "--syntax=nasm") = "--syntax=c";
    for (const char* a : {entries, "--unique=flips", in.c_str(), "-"}) args.push_back(a);
    const Outcome o = RunTerevox(args, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    std::string source = o.out;
    // The bare values run from the first block comment to the enum that opens the map part; the
    // assertion makes sure both were found in that order before anything is inserted.
    const size_t values = source.find("/* block 0 "), map = source.find("enum {");
    ASSERT_TRUE(values != std::string::npos && map != std::string::npos && values < map) << source;
    // The later position is filled first. Inserting at the front first would shift the text and
    // leave the second offset pointing into the middle of the values.
    source.insert(map, "};\n");
    source.insert(values, "const unsigned char tiles[] = {\n");
    WriteFile(dir / "level.c", source);
    // With -Werror a mere warning fails the test as well, and -c stops before linking, since the
    // listing has no main.
    const std::string command = "gcc -std=c99 -Wall -Wextra -pedantic -Werror -c -o '" + (dir / "level.o") + "' '" +
                                (dir / "level.c") + "' 2>'" + (dir / "gcc.log") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir / "gcc.log") << source;
  }
}

// --tile-labels' dw table holds the distinct blocks' addresses: a level of
// 1040 blocks of 64 bytes passes 64 KiB only when its blocks do not repeat.
TEST(TileSets, TheWordTableCountsTheDistinctBlocks) {
  ScratchDir dir;
  // 40 by 26 blocks make 1040, and at 64 bytes each they take 66560 bytes. Block 1024 is the first
  // to begin at 65536, which a 16-bit address cannot hold.
  const Picture repeats = Made(8, 8, 0, 40, 26, 320, 208, 3);
  Picture distinct = repeats;
  std::mt19937 rng(5);
  // Random pixels of four values make a repeated 64-pixel block practically impossible, and the
  // fixed seed gives the same picture on each run.
  for (uint8_t& px : distinct.pixels) px = static_cast<uint8_t>(rng() % 4);
  const std::string past = ", past the 64 KiB that --tile-table=dw addresses: use --tile-table=dd\nTry 'terevox --help'.\n";
  // A mask doubles what a block takes to 128 bytes, so with masks the limit is already reached at
  // block 512 (512 * 128 = 65536).
  const struct {
    const char* what;
    const Picture* picture;
    std::vector<std::string> args;
    std::string refusal;  // "" when listed
  } cases[] = {
      {"every block listed", &repeats, {}, "terevox: block 1024 lies at 65536" + past},
      {"a few distinct blocks", &repeats, {"--unique"}, ""},
      {"a few distinct blocks with masks", &repeats, {"--unique", "--transparent=0", "--mask"}, ""},
      {"every block distinct", &distinct, {"--unique=flips"}, "terevox: block 1024 lies at 65536" + past},
      {"every block distinct with masks", &distinct, {"--unique", "--transparent=0", "--mask"},
       "terevox: block 512 lies at 65536" + past},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.Make("level.png", Png(*c.picture));
    std::vector<std::string> args = GridArgs(*c.picture);
    args.push_back("--tile-labels");
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {in, "-"});
    const Outcome o = RunTerevox(args, dir.path());
    EXPECT_EQ(o.status, c.refusal.empty() ? 0 : 2);
    // An accepted listing must also leave stderr empty, as its refusal is the empty string.
    EXPECT_EQ(o.err, c.refusal);
  }
}

// The options are given without GridArgs, so a case holds just the combination under test; the
// first one lacks -mblock on purpose.
TEST(TileSets, UsageErrors) {
  ScratchDir dir;
  // The picture itself is valid, which leaves the options as the reason for the refusal.
  const std::string in = dir.Make("in.png", Png(Made(2, 2, 0, 2, 2, 4, 4, 1)));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--unique"}, "--unique lists the blocks of block mode (--mode=block)"},
      {{"-mblock", "--unique=mirror"}, "invalid value 'mirror' for --unique (flips, or none)"},
      {{"-mblock", "--tile-base=3"}, "--tile-base sets the entries of --tilemap, which is not given"},
      {{"-mblock", "--tilemap", "--flip-bits=10,11"},
       "--flip-bits holds the mirroring of --unique=flips, which is not given"},
      {{"-mblock", "--tilemap", "--unique=flips", "--flip-bits=10,10"},
       "invalid value '10,10' for --flip-bits (two different bits 0-15, such as 10,11)"},
      {{"-mblock", "--tilemap", "--unique=flips", "--flip-bits=10,11", "--map-entry=byte"},
       "--flip-bits needs word entries, and --map-entry=byte is given"},
      {{"-mblock", "--unique", "--raw"}, "--unique compares a picture's blocks; --raw takes the input as raw bytes"},
      {{"-mblock", "--unique=flips", "--transparent=0", "--sprite-code=13h"},
       "--unique=flips counts mirrored blocks as seen, and a --sprite-code routine draws its block unmirrored: "
       "use --unique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    args.push_back(in);
    args.push_back("-");
    const Outcome o = RunTerevox(args, dir.path());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "terevox: " + c.message + "\nTry 'terevox --help'.\n");
  }
}

}  // namespace
}  // namespace terevox
