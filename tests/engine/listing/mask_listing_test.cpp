// AND masks beside the data (--transparent, --mask): assembled by the real
// tools, every layout and bit depth gives each block's data with its
// transparent pixels 0, then its mask (transparent pixels all ones in the
// layout's bits, the others 0), and the two address tables; the parallel
// writer writes what the single one does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "engine/listing/parallel.h"
#include "engine/listing/plan.h"
#include "engine/toolchain.h"
#include "support/listing.h"
#include "support/reference_layout.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

using Grid = BlockGrid;

ListingOptions MaskOptions(const pixels::LayoutSpec& spec, const Grid& g, Syntax syntax, bool tiles,
                           int transparent) {
  ListingOptions options = SprBlockOptions(g, syntax);
  options.PixelLayout = spec;
  options.TileLabels = tiles ? 1 : 0;
  options.Transparent = static_cast<int16_t>(transparent);
  options.Mask = 1;
  return options;
}

// Indices the layout holds; about a third of them `transparent` when
// `holes` (which may lie past the bits: it is listed as 0).
std::string Indices(const pixels::LayoutSpec& spec, size_t n, uint32_t seed, int transparent, bool holes) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  const unsigned colours = 1u << spec.bpp;
  for (char& c : s) {
    unsigned i = rng() % colours;
    if (static_cast<int>(i) == transparent) i = (i + 1) % colours;
    if (holes && rng() % 3 == 0) i = static_cast<unsigned>(transparent);
    c = static_cast<char>(i);
  }
  return s;
}

// From the rule: each block's data (transparent pixels 0) and its mask
// (transparent pixels 2^bpp - 1, the rest 0), through the reference layout;
// with tile labels then the addresses of the blocks and of the masks.
std::string Expected(const pixels::LayoutSpec& spec, const Grid& g, const std::string& in, bool tiles,
                     int transparent) {
  std::string out;
  std::vector<size_t> data, masks;
  const auto full = static_cast<uint8_t>((1u << spec.bpp) - 1);
  for (int v = 0; v < g.ny; ++v)
    for (int z = 0; z < g.nx; ++z) {
      LayoutPixels px(static_cast<size_t>(g.by), std::vector<uint8_t>(static_cast<size_t>(g.bx)));
      LayoutPixels mask = px;
      for (int y = 0; y < g.by; ++y)
        for (int x = 0; x < g.bx; ++x) {
          const size_t pos = static_cast<size_t>(v * (g.by + g.space) * g.max + z * (g.bx + g.space) + y * g.max + x);
          const uint8_t c = pos < in.size() ? static_cast<uint8_t>(in[pos]) : 0;
          px[y][x] = c == transparent ? 0 : c;
          mask[y][x] = c == transparent ? full : 0;
        }
      data.push_back(out.size());
      for (uint8_t b : ReferenceLayout(spec, px, g.bx, g.by)) out += static_cast<char>(b);
      masks.push_back(out.size());
      for (uint8_t b : ReferenceLayout(spec, mask, g.bx, g.by)) out += static_cast<char>(b);
    }
  if (tiles)
    for (const auto* table : {&data, &masks})
      for (size_t a : *table) out += {static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)};
  return out;
}

constexpr Grid kGrids[] = {{8, 8, 0, 2, 2, 16}, {13, 3, 1, 3, 2, 40}, {3, 5, 1, 4, 1, 20}};

TEST(MaskListing, NasmAssemblesEveryLayoutToDataAndMask) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  for (const pixels::LayoutSpec& spec : AllLayoutSpecs()) {
    for (const Grid& g : kGrids) {
      for (const bool holes : {true, false}) {
        const bool tiles = g.bx != 3;
        // 255 lies past every depth but 8: the data lists it as 0 all the same.
        const int transparent = g.bx == 13 ? 255 : 0;
        SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(g.bx) + "x" + std::to_string(g.by) +
                     (holes ? " with" : " without") + " transparent pixels");
        std::string in = Indices(spec, static_cast<size_t>(g.max) * 7, g.bx, transparent, holes);
        if (transparent == 255 && holes)
          for (char& c : in)
            if (c == 0) c = static_cast<char>(255);
        const ListingOptions options = MaskOptions(spec, g, Syntax::kNasm, tiles, transparent);
        const std::string listing = Listing(options, in);
        ASSERT_EQ(ListingSize(options, static_cast<int64_t>(in.size()), "in.bin", {3, 5, 2024}), listing.size());
        EXPECT_EQ(listing.find("spr_0_mask:") != std::string::npos, tiles);
        EXPECT_EQ(listing.find("spr_mask_table:") != std::string::npos, tiles);
        std::string log;
        const auto bytes = nasm.Build(listing, log);
        ASSERT_TRUE(bytes.has_value()) << log << listing.substr(0, 2000);
        EXPECT_EQ(*bytes, Expected(spec, g, in, tiles, transparent));
      }
    }
  }
}

TEST(MaskListing, EverySyntaxLabelsTheMasks) {
  const pixels::LayoutSpec spec{pixels::LayoutKind::kPlanar, 4};
  const Grid g{13, 3, 1, 3, 2, 40};
  const std::string in = Indices(spec, 280, 5, 0, true);
  for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm, Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    SCOPED_TRACE(SyntaxOf(syntax).name);
    const ListingOptions options = MaskOptions(spec, g, syntax, true, 0);
    const std::string listing = Listing(options, in);
    EXPECT_EQ(ListingSize(options, static_cast<int64_t>(in.size()), "in.bin", {3, 5, 2024}), listing.size());
    EXPECT_NE(listing.find("spr_5_mask"), std::string::npos);
    EXPECT_NE(listing.find("spr_mask_table"), std::string::npos);
    EXPECT_NE(listing.find("spr_0_mask,spr_1_mask"), std::string::npos);
    ScratchDir dir;
    const Toolchain tools(syntax, dir.path().string());
    if (syntax == Syntax::kClassic || syntax == Syntax::kMasm || !tools.available()) continue;
    const bool c = syntax == Syntax::kC;
    // C: the masks of blocks 0 and 5 through the table of masks.
    const std::string main =
        "#include <stdio.h>\n#include <stddef.h>\n#include \"listing.c\"\n"
        "int main(void) { size_t i; for (i = 0; i < sizeof spr_0; ++i) putchar(spr_mask_table[0][i]);\n"
        "  for (i = 0; i < sizeof spr_5; ++i) putchar(spr_mask_table[5][i]);\n  return 0;\n}\n";
    std::string log;
    const auto bytes = tools.Build(listing, log, c ? main : "");
    ASSERT_TRUE(bytes.has_value()) << log << listing.substr(0, 2000);
    const std::string all = Expected(spec, g, in, !c, 0);
    const size_t block = all.size() / 6 / 2;  // 6 blocks of data and mask (C: no tables)
    if (c)
      EXPECT_EQ(*bytes, all.substr(block, block) + all.substr(11 * block, block));
    else
      EXPECT_EQ(*bytes, Expected(spec, g, in, true, 0));
  }
}

// Each section formatted whole, in one call: what the writers' cuts into
// buffers and ranges must not change.
std::string Whole(const ListingOptions& o, const std::string& in) {
  const std::string bytes = ReadFile(in);
  MemoryInput input(bytes);
  SectionInput sections(input, true);
  const ListingPlan plan(o, static_cast<int64_t>(bytes.size()), "in.bin", {3, 5, 2024});
  std::string text;
  for (const auto& section : plan.sections()) {
    std::string part(section->Size() + kFormatSlack, '\0');
    EXPECT_TRUE(section->Format(0, section->Size(), sections, part.data()).ok());
    text += part.substr(0, section->Size());
  }
  return text;
}

std::string Single(const ListingOptions& o, const std::string& in) {
  std::string text;
  const UniqueFd fd(open(in.c_str(), O_RDONLY));
  FdInput input(fd.get());
  StringOutput output(text);
  EXPECT_TRUE(WriteListing(o, input, static_cast<int64_t>(ReadFile(in).size()), output, "in.bin", {3, 5, 2024}).ok());
  return text;
}

TEST(MaskListing, TheParallelWriterWritesWhatTheSingleOneWrites) {
  ScratchDir dir;
  // Many small blocks, and blocks longer than a range, whose mask label
  // a range may cut.
  const Grid grids[] = {{8, 8, 0, 256, 64, 2048}, {9999, 40, 1, 1, 2, 9999}, {2, 3, 1, 9, 9, 30}};
  const pixels::LayoutSpec specs[] = {{pixels::LayoutKind::kChunky, 8}, {pixels::LayoutKind::kModeX, 8},
                                      {pixels::LayoutKind::kPacked, 2, pixels::BitOrder::kLsb}};
  for (const pixels::LayoutSpec& spec : specs) {
    const std::string in = dir.Make("in.bin", Indices(spec, 1 << 20, 3, 0, true));
    for (const Grid& g : grids) {
      for (Syntax syntax : {Syntax::kClassic, Syntax::kNasm, Syntax::kC}) {
        SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(g.bx) + "x" + std::to_string(g.by) + " " +
                     std::string(SyntaxOf(syntax).name));
        // With tile labels (the writer in order cuts the mask labels at its
        // buffers' ends) and without (the parallel writer).
        const ListingOptions labelled = MaskOptions(spec, g, syntax, true, 0);
        const std::string text = Single(labelled, in);
        EXPECT_EQ(ListingSize(labelled, 1 << 20, "in.bin", {3, 5, 2024}), text.size());
        EXPECT_TRUE(text == Whole(labelled, in));
        const ListingOptions options = MaskOptions(spec, g, syntax, false, 0);
        const std::string single = Single(options, in);
        ASSERT_TRUE(ParallelListingFits(options, nullptr));
        for (ParallelOutput how : {ParallelOutput::kMapped, ParallelOutput::kWritten, ParallelOutput::kOrdered}) {
          const std::string out = dir / "out.asm";
          const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
          const UniqueFd out_fd(open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
          bool started = false;
          ASSERT_TRUE(ParallelListing(options, in_fd.get(), 1 << 20, out_fd.get(), "in.bin", {3, 5, 2024}, 4, nullptr,
                                      started, how)
                          .ok());
          EXPECT_TRUE(started);
          EXPECT_TRUE(ReadFile(out) == single);
        }
      }
    }
  }
}

}  // namespace
}  // namespace terevox
