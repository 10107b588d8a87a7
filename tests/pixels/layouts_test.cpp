/*
 * Checks that layouts pack blocks of one-byte colour indices into the right bytes. Each layout
 * that AllLayoutSpecs lists reads blocks out of a noise picture through ReadBlock, and the result
 * must equal ReferenceLayout's bytes for the same pixels; a few blocks packed by hand check the
 * presets. The other tests cover the runs of lines that make up a block, the first pixel too big
 * for a layout and its place in the body, and the wording for good and bad requests. ResolveLayout
 * turns a request into a spec, and LayoutFor turns a spec into the layout that does the packing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/body.h"
#include "pixels/layouts.h"
#include "support/reference_layout.h"

namespace terevox::pixels {
namespace {

using testing_support::AllLayoutSpecs;
using testing_support::LayoutName;
using testing_support::LayoutPixels;
using testing_support::ReferenceLayout;

struct Size {
  int w, h;
};
// Widths on and off the multiples of 4, 8 and 16, odd heights, and blocks
// narrower than mode X's four planes.
constexpr Size kSizes[] = {{8, 8}, {16, 2}, {5, 3}, {13, 7}, {17, 1}, {3, 5}, {1, 1}, {24, 3}, {33, 2}};

TEST(Layouts, EveryLayoutDepthAndSizeGivesTheBytesItsDefinitionSays) {
  // A 40 x 12 picture of indices; blocks of each size in a 3 x 2 grid,
  // the last band running past its end, where the pixels read as 0.
  constexpr int kWidth = 40, kHeight = 12;
  uint32_t seed = 12345;
  std::vector<uint8_t> noise(kWidth * kHeight);
  // A linear congruential step from a fixed seed, so a failure repeats on the next run; the byte
  // comes from bits 16-23 because the low bits of such a generator repeat after short cycles.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);

  for (const LayoutSpec& spec : AllLayoutSpecs()) {
    const Layout& layout = LayoutFor(spec);
    ASSERT_EQ(layout.Bits(), spec.bpp) << LayoutName(spec);
    std::vector<uint8_t> picture(noise);
    // Colours() is a power of two, so one less is a mask: 16 colours keep the low 4 bits. Without
    // this step Pack would meet indices it refuses.
    for (uint8_t& b : picture) b = static_cast<uint8_t>(b & (layout.Colours() - 1));
    const Body body = Body::Memory(std::string_view(reinterpret_cast<const char*>(picture.data()), picture.size()));
    std::vector<uint8_t> scratch;
    for (const Size& size : kSizes) {
      SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(size.w) + "x" + std::to_string(size.h));
      const Grid grid{size.w, size.h, 1, 3, 2, kWidth};
      const BlockLines lines = layout.Lines(size.w, size.h);
      ASSERT_EQ(lines.Bytes(), layout.BlockBytes(size.w, size.h));
      for (int64_t index = 0; index < grid.BlockCount(); ++index) {
        LayoutPixels px(static_cast<size_t>(size.h), std::vector<uint8_t>(static_cast<size_t>(size.w)));
        for (int y = 0; y < size.h; ++y)
          for (int x = 0; x < size.w; ++x) {
            // With 33-wide blocks, block 1 starts at 34 and its first row runs to 66, over the end
            // of a 40-byte line; the position just counts on, as the listing does.
            const int64_t pos = grid.BlockStart(index) + int64_t{y} * kWidth + x;
            px[y][x] = pos < static_cast<int64_t>(picture.size()) ? picture[static_cast<size_t>(pos)] : 0;
          }
        const std::vector<uint8_t> expected = ReferenceLayout(spec, px, size.w, size.h);
        ASSERT_EQ(layout.BlockBytes(size.w, size.h), static_cast<int64_t>(expected.size()));
        // One byte more than the block, set to 0xEE, shows a write past the end; it is taken off
        // again before the comparison.
        std::vector<uint8_t> out(expected.size() + 1, 0xEE);
        ASSERT_TRUE(ReadBlock(body, grid, layout, index, scratch, out.data()).ok());
        EXPECT_EQ(out.back(), 0xEE) << "written past the block";
        out.pop_back();
        EXPECT_EQ(out, expected) << "block " << index;
      }
    }
  }
}

// A few blocks worked out by hand, so that the reference above is
// anchored to the definitions too.
struct HandCase {
  const char* preset;
  int w, h;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> bytes;
};

// In the 2 x 2 cases the low bits of rows 1 2 and 3 0 are 10 and 10, the high bits 01 and 10: nes
// stores both low rows first (80 80, 40 80), gb stores low and high row by row (80 40, 80 80). In
// the cga case row 2 (90) comes before row 1 (C0), as even rows precede odd ones. The 17 pixels of
// atari-st take two groups of 16, each four 2-byte planes, so the last pixel's 4 sets the top bit
// of plane 2 in the second group.
const HandCase kHand[] = {
    {"font", 10, 1, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, {0xB1, 0xC0}},
    {"genesis", 3, 1, {0x1, 0x2, 0xF}, {0x12, 0xF0}},
    {"gba", 3, 1, {0x1, 0x2, 0xF}, {0x21, 0x0F}},
    {"nes", 8, 1, {0, 1, 2, 3, 0, 1, 2, 3}, {0x55, 0x33}},
    {"nes", 2, 2, {1, 2, 3, 0}, {0x80, 0x80, 0x40, 0x80}},
    {"gb", 2, 2, {1, 2, 3, 0}, {0x80, 0x40, 0x80, 0x80}},
    {"cga", 2, 3, {1, 2, 3, 0, 2, 1}, {0x60, 0x90, 0xC0}},
    {"mode-x", 6, 1, {10, 11, 12, 13, 14, 15}, {10, 14, 11, 15, 12, 13}},
    {"atari-st",
     17,
     1,
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4},
     {0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}},
};

TEST(Layouts, PresetsPackBlocksWorkedOutByHand) {
  for (const HandCase& c : kHand) {
    SCOPED_TRACE(c.preset);
    LayoutSpec spec;
    std::string error;
    ASSERT_TRUE(ResolveLayout({c.preset}, spec, error)) << error;
    const Layout& layout = LayoutFor(spec);
    std::vector<uint8_t> out(c.bytes.size());
    ASSERT_EQ(layout.BlockBytes(c.w, c.h), static_cast<int64_t>(out.size()));
    ASSERT_TRUE(layout.Pack(c.pixels.data(), c.w, c.w, c.h, out.data()));
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Layouts, LinesFollowPlanesAndRows) {
  const auto runs = [](const BlockLines& l) {
    std::vector<std::pair<int64_t, int64_t>> v;
    for (int i = 0; i < l.count; ++i)
      v.emplace_back(l.runs[static_cast<size_t>(i)].lines, l.runs[static_cast<size_t>(i)].bytes);
    return v;
  };
  using Runs = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(runs(LayoutFor({LayoutKind::kPlanar, 4}).Lines(8, 8)), (Runs{{32, 1}}));
  EXPECT_EQ(runs(LayoutFor({LayoutKind::kPacked, 2}).Lines(5, 3)), (Runs{{3, 2}}));
  // 17 pixels need two 16-pixel groups, and 2 groups x 4 planes x 2 bytes make 16 bytes a row.
  EXPECT_EQ(runs(LayoutFor({LayoutKind::kPlanarWords, 4}).Lines(17, 3)), (Runs{{3, 16}}));
  // Mode X: one run a plane; planes with no column are left out.
  EXPECT_EQ(runs(LayoutFor({LayoutKind::kModeX, 8}).Lines(6, 2)), (Runs{{2, 2}, {2, 2}, {2, 1}, {2, 1}}));
  EXPECT_EQ(runs(LayoutFor({LayoutKind::kModeX, 8}).Lines(2, 3)), (Runs{{3, 1}, {3, 1}}));
  EXPECT_EQ(LayoutFor({LayoutKind::kModeX, 8}).LineBytes(6), 2);
  EXPECT_EQ(runs(Chunky().Lines(0, 3)), (Runs{{3, 0}}));  // rows of no bytes, as before
}

TEST(Layouts, APixelThatDoesNotFitIsTheFirstInRowOrder) {
  // 4 bits: 21 and 16 do not fit; 21 comes first reading row by row.
  const uint8_t rows[] = {1, 2, 3, 4,  5, 15, 99, 99,  //
                          0, 0, 0, 21, 0, 16, 99, 99};
  PixelFault fault;
  std::vector<uint8_t> out(64);
  const Layout& planar = LayoutFor({LayoutKind::kPlanar, 4});
  ASSERT_FALSE(planar.Pack(rows, 8, 6, 2, out.data(), &fault));
  EXPECT_EQ(fault.x, 3);
  EXPECT_EQ(fault.y, 1);
  EXPECT_EQ(fault.colour, 21);
  // The columns past the block's width (99) are not its pixels.
  EXPECT_TRUE(planar.Pack(rows, 8, 6, 1, out.data(), &fault));
  EXPECT_TRUE(LayoutFor({LayoutKind::kModeX, 8}).Pack(rows, 8, 8, 2, out.data(), &fault));

  // Where that lies in the body: block 1 of a 4 x 2 grid on lines of 10.
  const Grid grid{4, 2, 1, 2, 1, 10};
  EXPECT_EQ(PixelInBody(grid, 1, {3, 1, 21}), (Point{8, 1}));
  // A block row past the right edge goes on on the next line.
  EXPECT_EQ(PixelInBody(Grid{4, 2, 0, 3, 1, 10}, 2, {3, 0, 21}), (Point{1, 1}));
}

struct ResolveCase {
  // A depth of 0 means none was asked for, and the flag before the bit order tells whether an
  // order was.
  LayoutRequest request;
  LayoutSpec spec;    // when `error` is empty
  const char* error;  // the usage error, exactly
};

// A preset accepts options that repeat its own values and refuses ones that differ. cga is also a
// layout name and is taken as one, so lsb may be asked of it.
const ResolveCase kResolve[] = {
    {{}, {}, ""},
    {{"chunky"}, {}, ""},
    {{"vga"}, {}, ""},
    {{"planar", 3}, {LayoutKind::kPlanar, 3}, ""},
    {{"packed", 4, true, BitOrder::kLsb}, {LayoutKind::kPacked, 4, BitOrder::kLsb}, ""},
    {{"cga"}, {LayoutKind::kCga, 2}, ""},
    {{"cga", 0, true, BitOrder::kLsb}, {LayoutKind::kCga, 2, BitOrder::kLsb}, ""},
    {{"ega", 4, true, BitOrder::kMsb}, {LayoutKind::kPlanar, 4}, ""},
    {{"gba", 4, true, BitOrder::kLsb}, {LayoutKind::kPacked, 4, BitOrder::kLsb}, ""},
    {{"mode-x"}, {LayoutKind::kModeX, 8}, ""},
    {{"atari-st"}, {LayoutKind::kPlanarWords, 4}, ""},
    {{"", 4}, {}, "--bpp=4 needs --layout (packed, planar, planar-rows, planar-words or snes)"},
    {{"", 0, true, BitOrder::kLsb}, {}, "--bit-order=lsb needs a --layout that packs bits"},
    {{"planar"}, {}, "--layout=planar needs --bpp (1 to 8)"},
    {{"packed", 3}, {}, "--layout=packed takes --bpp=1, 2 or 4, not 3"},
    {{"snes", 1}, {}, "--layout=snes takes --bpp=2, 4 or 8, not 1"},
    {{"modex", 4}, {}, "--layout=modex takes no --bpp (it has 8 bits a pixel)"},
    {{"chunky", 0, true, BitOrder::kMsb}, {}, "--layout=chunky takes no --bit-order (one byte a pixel)"},
    {{"ega", 2}, {}, "--bpp=2 differs from preset 'ega' (planar, 4 bits, msb first)"},
    {{"gba", 0, true, BitOrder::kMsb}, {}, "--bit-order=msb differs from preset 'gba' (packed, 4 bits, lsb first)"},
    {{"vga", 0, true, BitOrder::kMsb}, {}, "--bit-order=msb differs from preset 'vga' (chunky)"},
    {{"amiga"},
     {},
     "invalid layout 'amiga' (chunky, packed, planar, planar-rows, planar-words, snes, modex, cga; presets vga, "
     "mode-x, ega, cga, font, nes, gb, sms, genesis, gba, atari-st)"},
};

TEST(Layouts, TheRequestNamesALayoutOrSaysWhatIsWrong) {
  for (const ResolveCase& c : kResolve) {
    SCOPED_TRACE(std::string(c.request.name) + " " + std::to_string(c.request.bpp));
    // Starts as a spec no row expects, so a success that leaves it unwritten fails; a default one
    // would pass for chunky.
    LayoutSpec spec{LayoutKind::kSnes, 2};
    std::string error;
    const bool ok = ResolveLayout(c.request, spec, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ok, *c.error == '\0');
    if (ok) { EXPECT_EQ(spec, c.spec); }
  }
}

TEST(Layouts, TheFrameDescribesTheLayout) {
  EXPECT_EQ(DescribeLayout({LayoutKind::kPlanar, 4}, 8, 16), "planar, 4 bits, 64 bytes a block");
  EXPECT_EQ(DescribeLayout({LayoutKind::kPacked, 4, BitOrder::kLsb}, 8, 8),
            "packed, 4 bits, lsb first, 32 bytes a block");
  // Eight pixels of one bit fill one byte, so both counts take the singular.
  EXPECT_EQ(DescribeLayout({LayoutKind::kPacked, 1}, 8, 1), "packed, 1 bit, 1 byte a block");
}

}  // namespace
}  // namespace terevox::pixels
