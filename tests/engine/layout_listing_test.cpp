// Block listings in every pixel layout: assembled by the real tools they
// give the bytes the layout's definition says, the parallel writer writes
// them byte for byte as the single one does, and a pixel the bits cannot
// hold stops both at the same place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "engine/listing/parallel.h"
#include "support/listing.h"
#include "support/reference_layout.h"
#include "support/scratch.h"
#include "toolchain.h"

namespace terevox {
namespace {

using namespace testing_support;

using Grid = BlockGrid;

// Starts from the block options for the grid and syntax, then sets the layout and the tile labels
// on top, so every test below builds its options the same way and varies only its arguments.
ListingOptions LayoutOptions(const pixels::LayoutSpec& spec, const Grid& g, Syntax syntax, bool tiles) {
  ListingOptions options = SprBlockOptions(g, syntax);
  options.PixelLayout = spec;
  options.TileLabels = tiles ? 1 : 0;
  return options;
}

// Indices that every layout of `spec` holds, the last band of the grid
// running past their end.
std::string Indices(const pixels::LayoutSpec& spec, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // The mask keeps a pixel inside the layout's range: 4 bits give 0 to 15, 8 bits give 0 to 255.
  // The engine's raw output is fixed by the C++ standard, so a seed gives the same input on every
  // platform.
  for (char& c : s) c = static_cast<char>(rng() & ((1u << spec.bpp) - 1));
  return s;
}

// What the assembled listing holds, from the definitions: each block's
// bytes in turn, then (tile labels) the 16-bit address of each.
std::string Expected(const pixels::LayoutSpec& spec, const Grid& g, const std::string& in, bool tiles) {
  std::string out;
  std::vector<size_t> starts;
  for (int v = 0; v < g.ny; ++v)
    for (int z = 0; z < g.nx; ++z) {
      LayoutPixels px(static_cast<size_t>(g.by), std::vector<uint8_t>(static_cast<size_t>(g.bx)));
      for (int y = 0; y < g.by; ++y)
        for (int x = 0; x < g.bx; ++x) {
          // A band starts by + space lines after the one before, a block bx + space pixels after
          // its neighbour. In the grid {13, 3, 1, 3, 2, 40}, band 1, block 2, y 1, x 5 is 160 + 28
          // + 40 + 5 = 233.
          const size_t pos = static_cast<size_t>(v * (g.by + g.space) * g.max + z * (g.bx + g.space) + y * g.max + x);
          // Pixels past the end of the input count as colour 0, so a block that lies wholly or
          // partly beyond it still has its full size.
          px[y][x] = pos < in.size() ? static_cast<uint8_t>(in[pos]) : 0;
        }
      // Taken before the block's bytes are appended, so it is the offset of the block's first
      // byte, counted from the start of the output.
      starts.push_back(out.size());
      for (uint8_t b : ReferenceLayout(spec, px, g.bx, g.by)) out += static_cast<char>(b);
    }
  if (tiles)
    for (size_t a : starts) out += {static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)};
  return out;
}

// Fields are bx, by, space, nx, ny, max. Widths 13, 17 and 3 are no multiple of 8, which leaves
// rows that do not fill whole bytes in bit-packed layouts. In the 13-wide grid the third block
// starts at column 28, so its last pixel is at 40, the first pixel of the next line.
constexpr Grid kGrids[] = {{8, 8, 0, 2, 2, 16}, {13, 3, 1, 3, 2, 40}, {17, 2, 2, 2, 3, 40}, {3, 5, 1, 4, 1, 20}};

TEST(LayoutListing, NasmAssemblesEveryLayoutToItsBytes) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  for (const pixels::LayoutSpec& spec : AllLayoutSpecs()) {
    for (const Grid& g : kGrids) {
      // Odd widths get the address table, so the 8-wide grid is checked without one and the other
      // three with one.
      const bool tiles = g.bx % 2 == 1;
      SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(g.bx) + "x" + std::to_string(g.by));
      // Seven lines of input. The 8 x 8 grid covers sixteen, so the last line of its first band
      // and all of its second band must come out as colour 0.
      const std::string in = Indices(spec, static_cast<size_t>(g.max) * 7, g.bx);
      const ListingOptions options = LayoutOptions(spec, g, Syntax::kNasm, tiles);
      const std::string listing = Listing(options, in);
      // The size is computed apart from the writing and must match to the byte, remarks and line
      // ends included.
      ASSERT_EQ(ListingSize(options, static_cast<int64_t>(in.size()), "in.bin", {3, 5, 2024}), listing.size());
      const bool chunky = spec.kind == pixels::LayoutKind::kChunky;
      // Checks both directions at once: a chunky listing must not have the layout remark, every
      // other kind must.
      EXPECT_EQ(listing.find("layout..........: ") == std::string::npos, chunky);
      std::string log;
      const auto bytes = nasm.Build(listing, log);
      ASSERT_TRUE(bytes.has_value()) << log << listing.substr(0, 2000);
      EXPECT_EQ(*bytes, Expected(spec, g, in, tiles));
    }
  }
}

TEST(LayoutListing, GnuAsCa65AndCGiveTheBytesToo) {
  const pixels::LayoutSpec spec{pixels::LayoutKind::kPlanar, 4};
  const Grid g{13, 3, 1, 3, 2, 40};
  // 280 bytes are seven lines of 40. The last pixel of the last block falls on position 160 + 28 +
  // 80 + 12 = 280, one past the end, and must read as 0.
  const std::string in = Indices(spec, 280, 5);
  for (Syntax syntax : {Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    SCOPED_TRACE(SyntaxOf(syntax).name);
    ScratchDir dir;
    const Toolchain tools(syntax, dir.path().string());
    // A tool that is not installed drops only its own syntax; the loop goes on with the others.
    if (!tools.available()) continue;
    const bool c = syntax == Syntax::kC;
    // The C program below prints only the bytes of spr, so an address table would never reach its
    // output. Tile labels are therefore off for C, here and in the expected bytes.
    const ListingOptions options = LayoutOptions(spec, g, syntax, !c);
    const std::string listing = Listing(options, in);
    const std::string main =
        "#include <stdio.h>\n#include <stddef.h>\n#include \"listing.c\"\n"
        "int main(void) { size_t i; for (i = 0; i < spr_len; ++i) putchar(spr[i]); return 0; }\n";
    std::string log;
    const auto bytes = tools.Build(listing, log, c ? main : "");
    ASSERT_TRUE(bytes.has_value()) << log << listing.substr(0, 2000);
    EXPECT_EQ(*bytes, Expected(spec, g, in, !c));
  }
}

// Parallel fills the text only when its result is ok, so look at the result before comparing
// texts.
struct Written {
  FileResult result;
  std::string text;
};

Written Single(const ListingOptions& o, const std::string& in) {
  Written w;
  const UniqueFd fd(open(in.c_str(), O_RDONLY));
  FdInput input(fd.get());
  StringOutput output(w.text);
  w.result = WriteListing(o, input, static_cast<int64_t>(ReadFile(in).size()), output, "in.bin", {3, 5, 2024});
  return w;
}

Written Parallel(const ListingOptions& o, const std::string& in, const std::string& out, ParallelOutput how) {
  Written w;
  const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
  // Every output mode writes to the same path, so O_TRUNC is needed: without it, bytes of the
  // previous run could stay in the file and hide a gap or a short write.
  const UniqueFd out_fd(open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  bool started = false;
  w.result = ParallelListing(o, in_fd.get(), static_cast<int64_t>(ReadFile(in).size()), out_fd.get(), "in.bin",
                             {3, 5, 2024}, 4, nullptr, started, how);
  // The flag goes in as false, so this proves that the parallel writer really took the job and did
  // not decline it.
  EXPECT_TRUE(started);
  if (w.result.ok()) w.text = ReadFile(out);
  return w;
}

TEST(LayoutListing, TheParallelWriterWritesWhatTheSingleOneWrites) {
  ScratchDir dir;
  // Grids of many small blocks, bands wider than a range, and blocks
  // longer than a range, which the writers cut into pieces.
  const Grid grids[] = {{8, 8, 0, 256, 64, 2048},
                        {13, 7, 1, 300, 3, 4200},
                        {9999, 40, 1, 1, 2, 9999},
                        {2, 3, 1, 9, 9, 30}};
  const pixels::LayoutSpec specs[] = {{pixels::LayoutKind::kPlanar, 4},
                                      {pixels::LayoutKind::kModeX, 8},
                                      {pixels::LayoutKind::kPacked, 1, pixels::BitOrder::kLsb},
                                      {pixels::LayoutKind::kPlanarWords, 3}};
  for (const pixels::LayoutSpec& spec : specs) {
    const std::string in = dir.Make("in.bin", Indices(spec, 1 << 20, 3));
    for (const Grid& g : grids) {
      for (Syntax syntax : {Syntax::kClassic, Syntax::kNasm, Syntax::kC}) {
        SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(g.bx) + "x" + std::to_string(g.by) + " " +
                     std::string(SyntaxOf(syntax).name));
        const ListingOptions options = LayoutOptions(spec, g, syntax, g.bx == 2);
        const Written single = Single(options, in);
        ASSERT_TRUE(single.result.ok());
        EXPECT_EQ(ListingSize(options, 1 << 20, "in.bin", {3, 5, 2024}), single.text.size());
        // The single writer and the size have been checked by now; only the comparison is left out
        // for listings the parallel writer does not take.
        if (!ParallelListingFits(options, nullptr)) continue;
        for (ParallelOutput how : {ParallelOutput::kMapped, ParallelOutput::kWritten, ParallelOutput::kOrdered}) {
          const Written parallel = Parallel(options, in, dir / "out.asm", how);
          EXPECT_TRUE(parallel.result.ok());
          // Compared inside EXPECT_TRUE because EXPECT_EQ would print both listings in full on a
          // mismatch; the two sizes are enough to start from.
          EXPECT_TRUE(parallel.text == single.text) << "sizes " << parallel.text.size() << " / " << single.text.size();
        }
      }
    }
  }
}

TEST(LayoutListing, APixelTheBitsCannotHoldStopsBothWritersAtTheFirstBlocks) {
  ScratchDir dir;
  const pixels::LayoutSpec spec{pixels::LayoutKind::kPlanar, 4};
  std::string bytes = Indices(spec, 1 << 20, 9);
  // Line 700 of 1024-byte lines, in block (band 87, block 8) of 8 x 8
  // blocks; a later block has one as well.
  bytes[700 * 1024 + 70] = 21;
  bytes[900 * 1024 + 5] = 99;
  const std::string in = dir.Make("in.bin", bytes);
  const ListingOptions options = LayoutOptions(spec, {8, 8, 0, 128, 128, 1024}, Syntax::kClassic, false);
  const Written single = Single(options, in);
  ASSERT_EQ(single.result.failure, FileFailure::kPixel);
  // The position is given in the whole picture, with lines of max pixels, and not within the
  // block, where it would be (6, 4).
  EXPECT_EQ(single.result.pixel.x, 70);
  EXPECT_EQ(single.result.pixel.y, 700);
  EXPECT_EQ(single.result.pixel.colour, 21);
  EXPECT_EQ(single.result.pixel.bits, 4);
  for (ParallelOutput how : {ParallelOutput::kMapped, ParallelOutput::kWritten, ParallelOutput::kOrdered}) {
    const Written parallel = Parallel(options, in, dir / "out.asm", how);
    ASSERT_EQ(parallel.result.failure, FileFailure::kPixel);
    EXPECT_EQ(parallel.result.pixel.x, 70);
    EXPECT_EQ(parallel.result.pixel.y, 700);
  }
}

TEST(LayoutListing, ThePaletteListsTheColoursTheBitsReach) {
  const std::string pixels(16, '\x01');
  std::string palette;
  // Entry i is the grey (i, i, i). All 256 entries are supplied although 2 bits reach only colours
  // 0 to 3, so the listing has to cut the palette to 4.
  for (int i = 0; i < 256; ++i) palette += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i)};
  const ListingPicture picture{pixels, palette};
  ListingOptions options = LayoutOptions({pixels::LayoutKind::kPlanar, 2}, {4, 4, 0, 1, 1, 4}, Syntax::kNasm, false);
  options.PaletteOut = PALETTE_RGB;
  std::string text;
  MemoryInput input(pixels);
  StringOutput output(text);
  ASSERT_TRUE(WriteListing(options, input, 16, output, "pic.png", {3, 5, 2024}, nullptr, &picture).ok());
  EXPECT_NE(text.find("palette.........: 4 colours"), std::string::npos) << text;
  EXPECT_EQ(text.size(), ListingSize(options, 16, "pic.png", {3, 5, 2024}, &picture));
}

TEST(LayoutListing, WholeFileModePacksThePictureAsOneBlockAndListsAPartOfIt) {
  // 11 x 3 pixels in planar-rows 3-bit: 2 bytes a row of a plane, 18 in all.
  const pixels::LayoutSpec spec{pixels::LayoutKind::kPlanarRows, 3};
  const std::string pixels = Indices(spec, 33, 4);
  LayoutPixels px(3);
  // The picture's rows lie end to end with no padding: pixel 24 goes to row 24 / 11 = 2, as its
  // third pixel.
  for (size_t i = 0; i < pixels.size(); ++i) px[i / 11].push_back(static_cast<uint8_t>(pixels[i]));
  std::string packed;
  for (uint8_t b : ReferenceLayout(spec, px, 11, 3)) packed += static_cast<char>(b);
  ASSERT_EQ(packed.size(), 18u);
  // 3 bits reach 8 colours of 3 bytes each, hence 24 bytes.
  const std::string palette(24, '\x07');  // the picture only views it
  ListingPicture picture{pixels, palette};
  picture.width = 11;
  Options o;
  o.remarks = true;
  ListingOptions options = o.Record();
  options.ListPixels = 1;
  options.PixelLayout = spec;
  options.PaletteOut = PALETTE_RGB;
  const struct {
    int64_t offset, length;
    std::string bytes;
  } parts[] = {{-1, -1, packed}, {5, 9, packed.substr(5, 9)}};
  for (const auto& part : parts) {
    options.ListOffset = part.offset;
    options.ListLength = part.length;
    std::string text;
    MemoryInput input(pixels);
    StringOutput output(text);
    ASSERT_TRUE(WriteListing(options, input, 33, output, "pic.png", {3, 5, 2024}, nullptr, &picture).ok());
    EXPECT_EQ(text.size(), ListingSize(options, 33, "pic.png", {3, 5, 2024}, &picture));
    EXPECT_NE(text.find("layout..........: planar-rows, 3 bits, 18 bytes for the picture"), std::string::npos);
    EXPECT_NE(text.find("palette.........: 8 colours"), std::string::npos);
    std::string listed;
    for (size_t i = 0; i < part.bytes.size(); ++i) {
      char value[8];
      std::snprintf(value, sizeof value, "%03xh", static_cast<uint8_t>(part.bytes[i]));
      // Fourteen values go on a line, so the 18 bytes make one line of 14 and one of 4, while the
      // part of 9 fits on one. Three hex digits give each value a leading 0, as in 0ffh, which
      // keeps an assembler from reading it as a name.
      listed += std::string(i % 14 == 0 ? "\r\n   DB " : ",") + value;
    }
    // The closing line end is part of the search, so extra values after the last expected one
    // would fail the test.
    EXPECT_NE(text.find(listed + "\r\n"), std::string::npos) << text;
  }
  // Past the packed bytes' end, and a pixel the bits cannot hold.
  options.ListOffset = 18;
  options.ListLength = 1;
  std::string text;
  MemoryInput input(pixels);
  StringOutput output(text);
  EXPECT_EQ(WriteListing(options, input, 33, output, "pic.png", {3, 5, 2024}, nullptr, &picture).failure,
            FileFailure::kPastEnd);
  // Back to the whole picture, so that the range can no longer be the cause of the next failure.
  options.ListOffset = options.ListLength = -1;
  std::string wrong = pixels;
  // Row 2, column 4. The value 8 is the smallest that 3 bits cannot hold.
  wrong[2 * 11 + 4] = 8;
  // The picture only views this string, so it must outlive the call below. The input still holds
  // the valid pixels, so reporting colour 8 shows that the pixels are taken from the picture.
  picture.pixels = wrong;
  const FileResult r = WriteListing(options, input, 33, output, "pic.png", {3, 5, 2024}, nullptr, &picture);
  ASSERT_EQ(r.failure, FileFailure::kPixel);
  EXPECT_EQ(r.pixel.x, 4);
  EXPECT_EQ(r.pixel.y, 2);
  EXPECT_EQ(r.pixel.colour, 8);
}

}  // namespace
}  // namespace terevox
