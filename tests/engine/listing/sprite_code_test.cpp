// Compiled sprites (--sprite-code): each routine of a listing assembled by
// nasm runs in the x86 emulator over a known background at several ES:DI,
// and leaves exactly the block's opaque pixels drawn (mode X: the four
// planes put together), the registers it must keep kept, and as many
// stores as its comment says. The masm and gas forms give nasm's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <set>

#include "engine/toolchain.h"
#include "support/listing.h"
#include "support/scratch.h"
#include "support/x86_emulator.h"

namespace terevox {
namespace {

using namespace testing_support;
using codegen::SpriteTarget;

// A pixel of this value must leave the background as it was.
constexpr int kTransparent = 3;
// Three blocks of 7 x 5, one pixel apart: holes, all opaque, all clear.
constexpr int16_t kBx = 7, kBy = 5, kSpace = 1, kAcross = 3, kMax = 24;

// The fixed seed gives the same sheet on every call, so a test may build its listing from one call
// and compare pixels from another. The column between blocks is coloured too: x / 8 counts it with
// the block to its left.
std::string Sheet() {
  std::mt19937 rng(25);
  std::string px(static_cast<size_t>(kMax) * kBy, '\0');
  for (int y = 0; y < kBy; ++y)
    for (int x = 0; x < kMax; ++x) {
      const int block = x / (kBx + kSpace);
      unsigned c = rng() % 256;
      // Moves a chance 3 to 200, so block 1 is opaque throughout; only the next line makes holes,
      // about two pixels in five of block 0 and the whole of block 2.
      if (c == kTransparent) c = 200;
      if (block == 2 || (block == 0 && rng() % 5 < 2)) c = kTransparent;
      px[static_cast<size_t>(y * kMax + x)] = static_cast<char>(c);
    }
  return px;
}

// Stride 0 leaves the width of a row to the listing; for mode 13h the tests below expect 320 from
// it.
ListingOptions SpriteOptions(SpriteTarget target, Syntax syntax, int32_t stride = 0) {
  ListingOptions options = SprBlockOptions({kBx, kBy, kSpace, kAcross, 1, kMax}, syntax);
  options.Transparent = kTransparent;
  options.SpriteCode = target;
  options.SpriteStride = stride;
  return options;
}

// Block 1, x 2, y 3 is at 3 * 24 + 1 * 8 + 2 = 82. The cast keeps colours above 127 from turning
// negative where char is signed.
uint8_t Pixel(const std::string& sheet, int block, int x, int y) {
  return static_cast<uint8_t>(sheet[static_cast<size_t>(y * kMax + block * (kBx + kSpace) + x)]);
}

// Each routine's comment: "N bytes, M stores".
std::vector<std::pair<long, long>> Comments(const std::string& listing) {
  std::vector<std::pair<long, long>> found;
  const std::regex comment(R"(: (\d+) bytes, (\d+) stores?)");
  // Matches come in the order of the text, so the callers take entry k as the comment of routine
  // k.
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), comment); it != std::sregex_iterator(); ++it)
    found.emplace_back(std::stol((*it)[1]), std::stol((*it)[2]));
  return found;
}

std::string Background(size_t n, unsigned seed) {
  std::string b(n, '\0');
  // 31 is odd, so any 256 bytes in a row all differ, and a background byte copied from a nearby
  // place shows up.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return b;
}

// `stride` is the distance in bytes from one row to the next, counted within one plane for mode X.
struct Target {
  SpriteTarget target;
  int32_t stride;
  std::vector<long> positions;  // DI
};

// The line of the frame that holds `key`, or "".
std::string FrameLine(const std::string& listing, const std::string& key) {
  const size_t at = listing.find(key);
  if (at == std::string::npos) return {};
  // On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the text.
  const size_t begin = listing.rfind('\n', at) + 1;
  return listing.substr(begin, listing.find('\n', at) - begin);
}

// The frame says what the listing holds, in each syntax's comment form as
// the block lines are; --no-blkinfo (R_BlkInfo 0) leaves it out.
TEST(SpriteFrame, NamesMaskOrSpriteCode) {
  const std::string sheet = Sheet();
  struct Case {
    Syntax syntax;
    bool mask;
    SpriteTarget target;
    int32_t stride;
    std::string remark;
  };
  const std::string see_through = ", colour " + std::to_string(kTransparent) + " see-through";
  std::vector<Case> cases;
  for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm, Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC})
    cases.push_back({syntax, true, SpriteTarget::kNone, 0, "mask after each block" + see_through});
  // Sprite code is x86 code, so only the x86 syntaxes are listed here; the mask cases above cover
  // all six.
  for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm, Syntax::kNasm, Syntax::kGas}) {
    // The stride is given as 0, yet the remark must name the 320 that it stands for.
    cases.push_back({syntax, false, SpriteTarget::kMode13h, 0, "mode 13h code, stride 320" + see_through});
    cases.push_back({syntax, false, SpriteTarget::kModeX, 96, "mode X code, stride 96 a plane" + see_through});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SyntaxOf(c.syntax).name) + ": " + c.remark);
    ListingOptions options = c.mask ? SprBlockOptions({kBx, kBy, kSpace, kAcross, 1, kMax}, c.syntax)
                                    : SpriteOptions(c.target, c.syntax, c.stride);
    options.Transparent = kTransparent;
    options.Mask = c.mask ? 1 : 0;
    // The expected line is made from the listing's own blockspace line, which brings the syntax's
    // comment marks with it.
    std::string expected = FrameLine(Listing(options, sheet), "blockspace......: ");
    ASSERT_FALSE(expected.empty());
    const size_t key = expected.find("blockspace");
    // Replaces the label, the ": " and the four characters of the value after it; whatever stands
    // before and after them on the line is kept.
    expected.replace(key, expected.find(": ", key) + 6 - key, "sprites.........: " + c.remark);
    EXPECT_EQ(FrameLine(Listing(options, sheet), "sprites.........: "), expected);
    options.R_BlkInfo = 0;
    EXPECT_EQ(Listing(options, sheet).find("sprites...."), std::string::npos);
  }
}

// Every routine of `listing` (nasm) assembled, run at each of the target's
// positions over a known background: it draws exactly the opaque pixels of
// `pixel`(routine, x, y), keeps the registers it must keep, and stores as
// often as its comment says.
void ExpectRoutinesDraw(const ScratchDir& dir, const Toolchain& nasm, const Target& t, const std::string& listing,
                        int routines, const std::function<uint8_t(int, int, int)>& pixel) {
  // Fatal assertions below leave only this helper, so the caller goes on with its next target.
  const bool modex = t.target == SpriteTarget::kModeX;
  std::string log;
  const auto bin = nasm.Build(listing, log);
  ASSERT_TRUE(bin.has_value()) << log << listing;
  const std::string code = dir.Make("code.bin", *bin);
  // The table of the routines' addresses ends the binary.
  const size_t table = bin->size() - 2 * routines;
  // Low byte first: 0x34, 0x01 gives 0x134. The casts stop a byte above 127 from spreading its
  // sign over the high bits. The address serves directly as an offset into the binary.
  const auto entry = [&](int k) {
    return static_cast<long>(static_cast<uint8_t>((*bin)[table + 2 * k]) |
                             static_cast<uint8_t>((*bin)[table + 2 * k + 1]) << 8);
  };
  const auto comments = Comments(listing);
  // Must hold before the loop, which indexes the comments by routine.
  ASSERT_EQ(comments.size(), static_cast<size_t>(routines)) << listing;
  for (int k = 0; k < routines; ++k) {
    // A routine runs up to the next one, the last up to the table, so any stray byte between them
    // breaks the size check.
    const long end = k + 1 < routines ? entry(k + 1) : static_cast<long>(table);
    EXPECT_EQ(end - entry(k), comments[static_cast<size_t>(k)].first) << "size of routine " << k;
    int opaque = 0;
    for (int y = 0; y < kBy; ++y)
      for (int x = 0; x < kBx; ++x) opaque += pixel(k, x, y) != kTransparent;
    // A store may draw several pixels at once, but none may be wasted: the all-clear block must
    // have 0 stores.
    EXPECT_LE(comments[static_cast<size_t>(k)].second, opaque);
    for (long di : t.positions) {
      SCOPED_TRACE("block " + std::to_string(k) + " at DI " + std::to_string(di));
      // 13h: one 64 KiB screen; mode X: four planes.
      std::vector<std::string> expected;
      for (int p = 0; p < (modex ? 4 : 1); ++p) expected.push_back(Background(0x10000, 7 + 40 * p));
      // The files must be written before the loop below draws into `expected`, or the emulator
      // would start with the sprite already on the screen.
      for (int p = 0; p < static_cast<int>(expected.size()); ++p)
        dir.Make("back" + std::to_string(p), expected[static_cast<size_t>(p)]);
      for (int y = 0; y < kBy; ++y)
        for (int x = 0; x < kBx; ++x) {
          const uint8_t c = pixel(k, x, y);
          if (c == kTransparent) continue;
          // Mode X puts four neighbouring pixels at one address, one in each plane. At DI 4037
          // with stride 80, x 5, y 2 goes to 4037 + 160 + 1 = 4198 in plane 1.
          const long at = (di + y * t.stride + (modex ? x / 4 : x)) & 0xFFFF;
          expected[modex ? static_cast<size_t>(x % 4) : 0][static_cast<size_t>(at)] = static_cast<char>(c);
        }
      // Every register starts with a value of its own, so one overwritten or swapped with another
      // is noticed. DS differs from ES, so a store through the wrong segment misses the screen.
      std::vector<std::string> args = {code, "--entry=" + std::to_string(entry(k)), "--set=ax=0x1234",
                                       "--set=bx=0x2345", "--set=cx=0x3456", "--set=dx=0x4567", "--set=si=0x5678",
                                       "--set=bp=0x6789", "--set=ds=0x3000", "--set=es=0xA000",
                                       "--set=di=" + std::to_string(di)};
      if (modex) {
        // Both names are prefixes: the plane's number is added, as in back0 and plane0.
        args.insert(args.end(), {"--planes=0xA000", "--load-planes=" + (dir / "back"),
                                 "--dump-planes=" + (dir / "plane")});
      } else {
        // The dump takes the full 64 KiB, so a store far from the block is seen as well.
        args.insert(args.end(), {"--load=0xA000:0=" + (dir / "back0"), "--dump=0xA000:0:65536=" + (dir / "screen")});
      }
      const EmulatorRun run = X86Emulator::Run(args, dir.path().string());
      // Without a return the dumps cannot be relied on: the files have the same names for each
      // position, and an earlier run's may still be there.
      ASSERT_TRUE(run.returned) << run.log;
      for (int p = 0; p < static_cast<int>(expected.size()); ++p) {
        const std::string got = ReadFile(modex ? dir / ("plane" + std::to_string(p)) : dir / "screen");
        // Compared inside EXPECT_TRUE, so a mismatch prints the plane's number and not two strings
        // of 64 KiB.
        EXPECT_TRUE(got == expected[static_cast<size_t>(p)]) << "plane " << p;
      }
      EXPECT_EQ(run["stores"], comments[static_cast<size_t>(k)].second);
      // A routine may not push or call, even if it puts the stack back.
      EXPECT_EQ(run["stack_writes"], 0);
      const std::pair<const char*, long> kept[] = {{"bx", 0x2345}, {"cx", 0x3456}, {"si", 0x5678}, {"bp", 0x6789},
                                                   {"ds", 0x3000}, {"es", 0xA000}, {"di", di},     {"sp", 0xFFF0},
                                                   {"ax", 0x1234}, {"dx", 0x4567}};
      // OUT takes its port from DX and its value from AX, so mode X code is free to change these
      // two; mode 13h code must keep them as well.
      for (const auto& [reg, value] : kept)
        if (!modex || (std::string(reg) != "ax" && std::string(reg) != "dx")) {
          EXPECT_EQ(run[reg], value) << reg;
        }
      if (modex) {
        // Each plane with opaque pixels is chosen once.
        std::set<long> planes;
        for (int y = 0; y < kBy; ++y)
          for (int x = 0; x < kBx; ++x)
            if (pixel(k, x, y) != kTransparent) planes.insert(1L << (x % 4));
        std::vector<long> chosen;
        // A word sent to the port holds the register's index in its low byte and the mask in its
        // high byte: 0x0402 chooses plane 2, whose bit is 4.
        for (const auto& out : run.outs) {
          EXPECT_EQ(out[0], 0x3C4);
          EXPECT_EQ(out[1] & 0xFF, 2);  // the map mask
          chosen.push_back(out[1] >> 8);
        }
        // Equal sets mean the right planes, one to each OUT, since a mask of two bits matches no
        // entry; equal sizes mean no plane is chosen twice. The all-clear block must send nothing.
        EXPECT_EQ(std::set<long>(chosen.begin(), chosen.end()), planes);
        EXPECT_EQ(chosen.size(), planes.size());
      } else {
        EXPECT_TRUE(run.outs.empty());
      }
    }
  }
}

TEST(SpriteCode, EveryRoutineDrawsItsOpaquePixelsInTheEmulator) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  if (!X86Emulator::Available()) GTEST_SKIP() << "the x86 emulator needs python3-unicorn";
  const std::string sheet = Sheet();
  // The last position of the 320 and 80 strides is at the right edge: 311 + 6 = 317 of 320
  // columns, and in mode X 78 + 1 = 79 of 80 bytes.
  const Target targets[] = {{SpriteTarget::kMode13h, 320, {0, 13 * 320 + 101, 190 * 320 + 311}},
                            {SpriteTarget::kMode13h, 100, {0, 4001}},
                            {SpriteTarget::kModeX, 80, {0, 50 * 80 + 37, 190 * 80 + 78}}};
  for (const Target& t : targets) {
    const bool modex = t.target == SpriteTarget::kModeX;
    SCOPED_TRACE(std::string(modex ? "modex" : "13h") + " stride " + std::to_string(t.stride));
    // Passes 0 for 320, so the default stride is run too, while 100 and 80 are given outright.
    const std::string listing = PictureListing(SpriteOptions(t.target, Syntax::kNasm, t.stride == 320 ? 0 : t.stride),
                                               sheet);
    ExpectRoutinesDraw(dir, nasm, t, listing, kAcross,
                       [&](int k, int x, int y) { return Pixel(sheet, k, x, y); });
  }
}

// --unique: one routine per distinct block, numbered as the distinct blocks
// are, each drawing the block where it first appears; the table holds as
// many addresses.
TEST(SpriteCode, TheDistinctBlocksRoutinesDrawThemInTheEmulator) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  if (!X86Emulator::Available()) GTEST_SKIP() << "the x86 emulator needs python3-unicorn";
  // Five blocks of the sheet's three: A B A C B, distinct A, B, C.
  const std::string sheet = Sheet();
  // `firsts` holds where A, B and C first appear in `order`. They are also blocks 0, 1 and 2 of
  // the sheet, so routine n can be checked against the sheet's block n.
  constexpr int order[] = {0, 1, 0, 2, 1}, firsts[] = {0, 1, 3};
  constexpr int16_t across = 5, max = across * (kBx + kSpace);
  // Only the blocks are copied in below; the columns between them stay 0.
  std::string five(static_cast<size_t>(max) * kBy, '\0');
  for (int k = 0; k < across; ++k)
    for (int y = 0; y < kBy; ++y)
      for (int x = 0; x < kBx; ++x)
        five[static_cast<size_t>(y * max + k * (kBx + kSpace) + x)] = static_cast<char>(Pixel(sheet, order[k], x, y));
  for (const Target& t : {Target{SpriteTarget::kMode13h, 320, {0, 13 * 320 + 101}},
                          Target{SpriteTarget::kModeX, 80, {0, 50 * 80 + 37}}}) {
    SCOPED_TRACE(t.target == SpriteTarget::kModeX ? "modex" : "13h");
    ListingOptions options = SprBlockOptions({kBx, kBy, kSpace, across, 1, max}, Syntax::kNasm);
    options.Transparent = kTransparent;
    options.SpriteCode = t.target;
    options.Unique = 1;
    const std::string listing = PictureListing(options, five);
    EXPECT_NE(listing.find("unique blocks...: 3 distinct of 5"), std::string::npos);
    for (int n = 0; n < 3; ++n) {
      // The position named is that of the first appearance: x 0, 8 and 24, the last for C, the
      // fourth block.
      const std::string head = "; block " + std::to_string(n) + " (x " +
                               std::to_string(firsts[n] * (kBx + kSpace)) + ", y 0): ";
      EXPECT_NE(listing.find(head), std::string::npos) << head;
      EXPECT_NE(listing.find("\nspr_" + std::to_string(n) + ":\n"), std::string::npos);
    }
    EXPECT_EQ(listing.find("spr_3"), std::string::npos);
    EXPECT_NE(listing.find(" dw spr_0,spr_1,spr_2\n"), std::string::npos) << listing;
    // Three routines, not five: the count also sets the size expected of the address table.
    ExpectRoutinesDraw(dir, nasm, t, listing, 3, [&](int n, int x, int y) { return Pixel(sheet, n, x, y); });
  }
}

TEST(SpriteCode, MasmAndGasFormsGiveNasmsBytes) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  const std::string sheet = Sheet();
  for (SpriteTarget target : {SpriteTarget::kMode13h, SpriteTarget::kModeX}) {
    std::string log;
    // nasm's binary is the reference, one for each mode; no emulator is needed here.
    const auto want = nasm.Build(PictureListing(SpriteOptions(target, Syntax::kNasm), sheet), log);
    ASSERT_TRUE(want.has_value()) << log;
    for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm}) {
      SCOPED_TRACE(SyntaxOf(syntax).name);
      const std::string listing = PictureListing(SpriteOptions(target, syntax), sheet);
      EXPECT_NE(listing.find("spr_0 PROC NEAR"), std::string::npos);
      EXPECT_NE(listing.find("spr_2 ENDP"), std::string::npos);
      // The masm text is rewritten in nasm's form and built by nasm, so this part needs no masm
      // installed.
      const auto got = nasm.Build(MasmAsNasm(listing), log);
      ASSERT_TRUE(got.has_value()) << log << MasmAsNasm(listing);
      EXPECT_EQ(*got, *want);
    }
    const Toolchain gas(Syntax::kGas, dir.path().string());
    // Goes on instead of skipping the test, so that the masm forms are still checked for the next
    // mode.
    if (!gas.available()) continue;
    const std::string listing = PictureListing(SpriteOptions(target, Syntax::kGas), sheet);
    const auto got = gas.Build(listing, log);
    ASSERT_TRUE(got.has_value()) << log << listing;
    EXPECT_EQ(*got, *want);
  }
}

}  // namespace
}  // namespace terevox
