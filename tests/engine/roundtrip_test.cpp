// Listings in every syntax, read back by the real tools: nasm -f bin, GNU as
// + ld + objcopy -O binary, ca65 + ld65, and the C listing compiled with cc
// into a program that writes the array's bytes. Each must give back exactly
// the listed bytes: the whole file (or the part asked for) without a partial
// last item, the block grid's bytes in order, and the tile address table.
#include <gtest/gtest.h>

#include <random>

#include "support/listed_bytes.h"
#include "support/listing.h"
#include "support/scratch.h"
#include "engine/listing/texts.h"
#include "engine/toolchain.h"

namespace terevox {
namespace {

using namespace testing_support;

// Remark lines with a name that tries to break each comment form: "*/" ends
// a C comment and "/*" inside one is a warning, a trailing "\" continues a line, ";" and "#" are comment
// characters, and code page 437 bytes become UTF-8.
constexpr char kOddName[] = "d:\\sp r*/it;#/*\x82\\";
// The same with a name that has no code page 437 form, written as its bytes
// are: UTF-8, and one byte that is not.
constexpr InputName kRawOddName("d:\\sp r*/it;#/*\xE6\x97\xA5\xFF\\", false);

struct Case {
  const char* what;
  int8_t mode = MODE_WHOLEFILE;
  int8_t type = TYPE_BYTE;
  size_t length = 0;
  bool label = true;
  const char* label_name = "";
  int64_t offset = -1, count = -1;                 // whole file: the part listed
  int16_t bx = 0, by = 0, space = 0, nx = 0, ny = 0, max = 0;  // block grid
  bool tiles = false, dd = false, crlf = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int8_t type : {TYPE_BYTE, TYPE_WORD, TYPE_DWORD}) {
    for (size_t length : {0, 1, 3, 5, 13, 14, 15, 23, 24, 25, 4099}) {
      Case c{"whole file"};
      c.type = type;
      c.length = length;
      c.label = length % 2 == 1;  // with and without the label (C: an initializer alone)
      c.crlf = length == 23;
      cases.push_back(c);
    }
    Case part{"part of the file"};
    part.type = type;
    part.length = 1000;
    part.offset = 101;
    part.count = 333;
    cases.push_back(part);
  }
  Case named{"label given"};
  named.length = 40;
  named.label_name = "logo";
  cases.push_back(named);

  Case grid{"block grid"};
  grid.mode = MODE_BLOCK;
  grid.length = 48;
  grid.bx = 3, grid.by = 2, grid.space = 1, grid.nx = 2, grid.ny = 2, grid.max = 8;
  cases.push_back(grid);
  Case wide = grid;
  wide.what = "block grid past the end of the input, word type";
  wide.type = TYPE_WORD;
  wide.length = 2000;
  wide.bx = 32, wide.by = 17, wide.space = 1, wide.nx = 3, wide.ny = 2, wide.max = 100;
  cases.push_back(wide);
  Case bare = grid;
  bare.what = "block grid without a label";
  bare.label = false;
  cases.push_back(bare);
  for (bool dd : {false, true}) {
    Case tiles = wide;
    tiles.what = dd ? "tile labels, 32-bit table" : "tile labels, 16-bit table";
    tiles.tiles = true;
    tiles.dd = dd;
    tiles.label = !dd;
    tiles.label_name = dd ? "" : "spr";
    cases.push_back(tiles);
  }
  Case empty = grid;
  empty.what = "blocks of no bytes, tile labels";
  empty.bx = 0;
  empty.tiles = true;
  cases.push_back(empty);
  Case none = grid;
  none.what = "no blocks, tile labels";
  none.nx = 0;
  none.tiles = true;
  cases.push_back(none);
  return cases;
}

ListingOptions OptionsOf(const Case& c, Syntax syntax) {
  Options o;
  o.mode = c.mode;
  o.type = c.type;
  o.bx = c.bx, o.by = c.by, o.space = c.space, o.nx = c.nx, o.ny = c.ny, o.max = c.max;
  o.remarks = true;
  o.label = c.label;
  o.label_name = c.label_name;
  ListingOptions options = o.Record();
  options.ListingSyntax = syntax;
  options.CrLf = c.crlf ? 1 : 0;
  options.TileLabels = c.tiles ? 1 : 0;
  options.TileTableDD = c.dd ? 1 : 0;
  options.ListOffset = c.offset;
  options.ListLength = c.count;
  return options;
}

int64_t Blocks(const Case& c) { return int64_t{c.nx} * c.ny; }
int64_t BlockBytes(const Case& c) { return int64_t{c.bx} * c.by; }

// What the assembled listing holds: the listed bytes, then the tile table
// (the addresses of the blocks, which follow each other from address 0).
std::string Assembled(const Case& c, const std::string& listed) {
  std::string out = listed;
  if (!c.tiles) return out;
  for (int64_t k = 0; k < Blocks(c); ++k) {
    const uint64_t address = static_cast<uint64_t>(k * BlockBytes(c));
    for (int b = 0; b < (c.dd ? 4 : 2); ++b) out += static_cast<char>(address >> (8 * b) & 0xFF);
  }
  return out;
}

// A program that writes the bytes of the C listing's data in order.
std::string CMain(const Case& c, const std::string& name) {
  const char* type = c.mode == MODE_BLOCK || c.type == TYPE_BYTE ? "unsigned char"
                     : c.type == TYPE_WORD                       ? "uint16_t"
                                                                 : "uint32_t";
  std::string m = "#include <stdio.h>\n#include <stddef.h>\n#include <stdint.h>\n";
  m += "static void put(unsigned long v, int n) { int b; for (b = 0; b < n; ++b) putchar((int)(v >> (8 * b) & 0xff)); }\n";
  if (c.tiles) {
    m += "#include \"listing.c\"\nstatic size_t block_bytes = " + std::to_string(BlockBytes(c)) + ";\n";
    m += "int main(void) { size_t k, i;\n";
    m += "  for (k = 0; k < " + name + "_table_len; ++k)\n";
    m += "    for (i = 0; i < block_bytes; ++i) put(" + name + "_table[k][i], 1);\n";
    m += "  return 0; }\n";
  } else if (c.label) {
    m += "#include \"listing.c\"\nint main(void) { size_t i;\n";
    m += "  for (i = 0; i < " + name + "_len; ++i) put(" + name + "[i], (int)sizeof " + name + "[0]);\n";
    m += "  return 0; }\n";
  } else {
    // Without its declaration the listing is an initializer's values; one
    // more value ends it, so that an empty listing still compiles.
    m += std::string("static const ") + type + " data[] = {\n#include \"listing.c\"\n0 };\n";
    m += "int main(void) { size_t i;\n";
    m += "  for (i = 0; i + 1 < sizeof data / sizeof data[0]; ++i) put(data[i], (int)sizeof data[0]);\n";
    m += "  return 0; }\n";
  }
  return m;
}

class RoundTrip : public testing::TestWithParam<Syntax> {};

TEST_P(RoundTrip, TheToolGivesBackTheListedBytes) {
  const Syntax syntax = GetParam();
  ScratchDir dir;
  const Toolchain tools(syntax, dir.path().string());
  if (!tools.available()) GTEST_SKIP() << tools.what() << " not installed";
  std::mt19937 rng(1997);
  size_t k = 0;
  for (const Case& c : Cases()) {
    const InputName input_name = k++ % 2 == 0 ? InputName(kOddName) : kRawOddName;
    SCOPED_TRACE(testing::Message() << c.what << ", type " << int{c.type} << ", " << c.length << " bytes"
                                    << (input_name.cp437 ? "" : ", a name without a code page 437 form"));
    std::string in(c.length, '\0');
    for (char& ch : in) ch = static_cast<char>(rng());
    const ListingOptions options = OptionsOf(c, syntax);
    const std::string listing = Listing(options, in, input_name);
    ASSERT_EQ(ListingSize(options, static_cast<int64_t>(in.size()), input_name, {3, 5, 2024}), listing.size());
    const std::string name = DataName(options, input_name);
    std::string log;
    const auto bytes = tools.Build(listing, log, syntax == Syntax::kC ? CMain(c, name) : "");
    ASSERT_TRUE(bytes.has_value()) << log << "\n" << listing.substr(0, 3000);
    const std::string listed = ListedBytes(options, in);
    EXPECT_EQ(*bytes, syntax == Syntax::kC ? listed : Assembled(c, listed)) << listing.substr(0, 3000);
    EXPECT_EQ(log, "") << "the tools warned";
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, RoundTrip, testing::Values(Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC),
                         [](const testing::TestParamInfo<Syntax>& p) { return std::string(SyntaxOf(p.param).name); });

}  // namespace
}  // namespace terevox
