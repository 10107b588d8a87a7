// --decompressor: the routine after a packed listing's data, assembled by
// nasm (as for the 8086 alone) and run in the x86 emulator over every
// stream of the listing, writes exactly the stream's input, leaves SI past
// the stream and DI past the output, and keeps every register but AX, BX,
// CX, DX; its comment gives its size. The masm and gas forms give nasm's
// bytes, and the C function, compiled and run, gives the input back.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "compress/cases.h"
#include "compress/compress.h"
#include "engine/toolchain.h"
#include "support/listing.h"
#include "support/scratch.h"
#include "support/x86_emulator.h"

namespace terevox {
namespace {

using namespace testing_support;
using compress::Format;
using compress::testing::PackCase;

constexpr Format kFormats[] = {Format::kPackBits, Format::kLz4};

ListingOptions PackedOptions(Format format, Syntax syntax, bool routine, int32_t piece = 65535,
                             int8_t mode = MODE_WHOLEFILE) {
  Options o;
  o.mode = mode;
  o.bx = 16, o.by = 16, o.space = 0, o.nx = 4, o.ny = 2, o.max = 64;  // block mode: the sprite sheet
  o.label = true;
  o.label_name = "sheet";
  ListingOptions options = o.Record();
  options.ListingSyntax = syntax;
  options.Compress = format;
  options.Piece = piece;
  options.Decompressor = routine ? 1 : 0;
  return options;
}

// A sheet of 16 x 16 sprites: blobs of a few colours on transparent 0, as
// a game's sprites are, listed block by block.
std::string SpriteSheet() {
  std::mt19937 rng(1994);
  std::string px(64 * 32, '\0');
  for (int k = 0; k < 8; ++k) {
    const int bx = k % 4 * 16, by = k / 4 * 16, r = 3 + static_cast<int>(rng() % 5);
    const int base = 1 + static_cast<int>(rng() % 200);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < r * r)
          px[static_cast<size_t>((by + y) * 64 + bx + x)] = static_cast<char>(base + (x + y) / 4);
  }
  return px;
}

ListingOptions SheetOptions(Format format, Syntax syntax, bool routine) {
  return PackedOptions(format, syntax, routine, 65535, MODE_BLOCK);
}

// Each 16 x 16 block of the sheet, one after another.
std::string SheetBlocks(const std::string& px) {
  std::string out;
  for (int k = 0; k < 8; ++k)
    for (int y = 0; y < 16; ++y) out += px.substr(static_cast<size_t>((k / 4 * 16 + y) * 64 + k % 4 * 16), 16);
  return out;
}

// The routine's comment: "; N bytes".
long StatedSize(const std::string& listing) {
  std::smatch m;
  if (!std::regex_search(listing, m, std::regex(R"(; (\d+) bytes)"))) return -1;
  return std::stol(m[1]);
}

// nasm's view of a listing, told to take 8086 instructions only.
std::string For8086(const std::string& listing) {
  return std::regex_replace(listing, std::regex("bits 16\n"), "bits 16\ncpu 8086\n");
}

// Runs the routine (`routine`: its bytes alone) over each stream of `data`
// (the streams one after another), checks that each writes what the
// engine's unpacker gives and what registers it leaves, and returns what
// they wrote, one after another.
std::string RunEveryStream(const ScratchDir& dir, Format format, const std::string& routine, const std::string& data) {
  const std::string code = dir.Make("unpack.bin", routine);
  const std::string streams = dir.Make("streams.bin", data);
  std::string joined;
  for (size_t at = 0, k = 0; at < data.size(); ++k) {
    SCOPED_TRACE("stream " + std::to_string(k));
    EXPECT_LE(at + 2, data.size());
    if (at + 2 > data.size()) return joined;
    const size_t length = static_cast<uint8_t>(data[at]) | size_t{static_cast<uint8_t>(data[at + 1])} << 8;
    std::vector<uint8_t> unpacked;
    EXPECT_TRUE(compress::Unpack(format, reinterpret_cast<const uint8_t*>(data.data()) + at + 2,
                                 std::min(length, data.size() - at - 2), unpacked));
    const std::string want(unpacked.begin(), unpacked.end());
    // The stream's segment starts near it; the output starts inside a
    // segment unless it fills one. After it, untouched bytes.
    const long ds = 0x2000 + static_cast<long>(at >> 4), si = static_cast<long>(at & 15);
    const long di = want.size() > 0xF000 ? 0 : 0x321;
    const std::vector<std::string> args = {code,
                                           "--load=0x2000:0=" + streams,
                                           "--fill=0x7000:0:65536=0xEE",
                                           "--set=ax=0x1234",
                                           "--set=bx=0x2345",
                                           "--set=cx=0x3456",
                                           "--set=dx=0x4567",
                                           "--set=bp=0x6789",
                                           "--set=ds=" + std::to_string(ds),
                                           "--set=si=" + std::to_string(si),
                                           "--set=es=0x7000",
                                           "--set=di=" + std::to_string(di),
                                           "--max-instructions=20000000",
                                           "--dump=0x7000:" + std::to_string(di) + ":" +
                                               std::to_string(std::min<size_t>(want.size() + 1, 65536 - di)) + "=" +
                                               (dir / "out.bin")};
    const EmulatorRun run = X86Emulator::Run(args, dir.path().string());
    EXPECT_TRUE(run.returned) << run.log;
    if (!run.returned) return joined;
    const std::string out = ReadFile(dir / "out.bin");
    joined += out.substr(0, want.size());
    EXPECT_TRUE(out.substr(0, want.size()) == want) << "unpacked " << want.size() << " bytes wrong";
    if (out.size() > want.size()) { EXPECT_EQ(out[want.size()], '\xEE') << "wrote past the output"; }
    EXPECT_EQ(run["si"], si + 2 + static_cast<long>(length));
    EXPECT_EQ(run["di"], (di + static_cast<long>(want.size())) & 0xFFFF);
    const std::pair<const char*, long> kept[] = {{"bp", 0x6789},
                                                 {"ds", ds},
                                                 {"es", 0x7000},
                                                 {"sp", 0xFFF0},
                                                 {"ss", 0x9000}};
    for (const auto& [reg, value] : kept) EXPECT_EQ(run[reg], value) << reg;
    at += 2 + length;
  }
  return joined;
}

// The nasm listing with and without the routine: the data alone, then
// the routine's bytes after it.
struct Assembled {
  std::string data, routine, listing;
};

Assembled AssembleBoth(const Toolchain& nasm, const std::string& with, const std::string& without) {
  std::string log;
  const auto code = nasm.Build(For8086(with), log);
  EXPECT_TRUE(code.has_value()) << log << with;
  const auto data = nasm.Build(without, log);
  EXPECT_TRUE(data.has_value()) << log;
  if (!code || !data) return {};
  EXPECT_EQ(code->substr(0, data->size()), *data) << "the routine goes after the data";
  return {*data, code->substr(std::min(data->size(), code->size())), with};
}

TEST(Unpack8086, EveryStreamOfEveryCaseUnpacksInTheEmulator) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  if (!X86Emulator::Available()) GTEST_SKIP() << "the x86 emulator needs python3-unicorn";
  for (Format f : kFormats) {
    for (const PackCase& c : compress::testing::PackCases()) {
      SCOPED_TRACE(std::string(compress::FormatName(f)) + ": " + c.name);
      const std::string in(c.bytes.begin(), c.bytes.end());
      const Assembled a = AssembleBoth(nasm, Listing(PackedOptions(f, Syntax::kNasm, true), in),
                                       Listing(PackedOptions(f, Syntax::kNasm, false), in));
      ASSERT_FALSE(a.routine.empty());
      EXPECT_EQ(static_cast<long>(a.routine.size()), StatedSize(a.listing));
      EXPECT_TRUE(RunEveryStream(dir, f, a.routine, a.data) == in);
    }
    SCOPED_TRACE(std::string(compress::FormatName(f)) + ": the sprite sheet's blocks");
    const std::string px = SpriteSheet();
    const Assembled a = AssembleBoth(nasm, PictureListing(SheetOptions(f, Syntax::kNasm, true), px),
                                     PictureListing(SheetOptions(f, Syntax::kNasm, false), px));
    EXPECT_TRUE(RunEveryStream(dir, f, a.routine, a.data) == SheetBlocks(px));
  }
}

// Data of every kind at once, drawn at random: runs, copies of earlier
// spans from near and far, and noise, of lengths around the formats' limits.
std::string MixedData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  while (out.size() < size) {
    const size_t n = 1 + rng() % (rng() % 4 == 0 ? 600 : 40);
    switch (rng() % 3) {
      case 0: out.append(n, static_cast<char>(rng() % 4)); break;
      case 1:
        if (!out.empty()) {
          const size_t from = out.size() - 1 - rng() % std::min<size_t>(out.size(), 70000);
          for (size_t i = 0; i < n; ++i) out += out[from + i];
          break;
        }
        [[fallthrough]];
      default:
        for (size_t i = 0; i < n; ++i) out += static_cast<char>(rng());
    }
  }
  out.resize(size);
  return out;
}

TEST(Unpack8086, RandomMixedDataUnpacksPieceByPiece) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  if (!X86Emulator::Available()) GTEST_SKIP() << "the x86 emulator needs python3-unicorn";
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    // Pieces of odd sizes: streams that start anywhere in a paragraph.
    const std::string in = MixedData(90000 + seed * 1111, seed);
    for (Format f : kFormats) {
      SCOPED_TRACE(std::string(compress::FormatName(f)) + ", seed " + std::to_string(seed));
      const int32_t piece = static_cast<int32_t>(9001 + 7919 * seed);
      const Assembled a = AssembleBoth(nasm, Listing(PackedOptions(f, Syntax::kNasm, true, piece), in),
                                       Listing(PackedOptions(f, Syntax::kNasm, false, piece), in));
      EXPECT_TRUE(RunEveryStream(dir, f, a.routine, a.data) == in);
    }
  }
}

// Streams the encoders do not write but the formats allow: PackBits' no-op
// header 128, LZ4's lengths of exactly 15 (an extension byte of 0), long
// extensions, and matches that overlap what they copy (an LZ4 block ends
// with at least five literals).
std::string Stream(const std::string& payload) {
  return std::string{static_cast<char>(payload.size() & 0xFF), static_cast<char>(payload.size() >> 8)} + payload;
}

TEST(Unpack8086, StreamsOnlyAnotherEncoderWritesUnpack) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  if (!X86Emulator::Available()) GTEST_SKIP() << "the x86 emulator needs python3-unicorn";
  const std::string l15(15, 'q'), l273(273, 'r'), end = std::string("\x50") + "zzzzz";
  const std::string xyz = "xyz";
  std::string cycle;
  while (cycle.size() < 22) cycle += xyz;
  cycle.resize(22);  // the three literals and a match of 19
  const std::pair<Format, std::vector<std::pair<std::string, std::string>>> cases[] = {
      {Format::kPackBits,
       {{Stream(std::string("\x80\x02"
                            "abc\x80\xFDx\x80",
                            8)),
         "abcxxxx"},
        {Stream("\x80"), ""}}},
      {Format::kLz4,
       {{Stream(std::string("\xF0\x00", 2) + l15), l15},
        {Stream(std::string("\xF0\xFF\x03") + l273), l273},
        {Stream(std::string("\x1F"
                            "a\x01\x00\xFF\x00",
                            6) +
                end),
         std::string(275, 'a') + "zzzzz"},
        {Stream(std::string("\x23"
                            "ab\x02\x00",
                            5) +
                end),
         "ababababa"
         "zzzzz"},
        {Stream(std::string("\x3F"
                            "xyz\x03\x00\x00",
                            7) +
                end),
         cycle + "zzzzz"}}},
  };
  for (const auto& [f, streams] : cases) {
    SCOPED_TRACE(compress::FormatName(f));
    const Assembled a = AssembleBoth(nasm, Listing(PackedOptions(f, Syntax::kNasm, true), "x"),
                                     Listing(PackedOptions(f, Syntax::kNasm, false), "x"));
    for (const auto& [stream, want] : streams) EXPECT_TRUE(RunEveryStream(dir, f, a.routine, stream) == want) << want;
  }
}

TEST(Unpack8086, TheRoutinesLabelFollowsTheListingsName) {
  const std::string in = "abcabcabc";
  ListingOptions options = PackedOptions(Format::kLz4, Syntax::kNasm, true);
  EXPECT_NE(Listing(options, in).find("\nsheet_unpack:\n"), std::string::npos);
  options.R_LabelName = 0;
  EXPECT_NE(Listing(options, in).find("\nunpack:\n"), std::string::npos);
}

TEST(Unpack8086, MasmAndGasFormsGiveNasmsBytes) {
  ScratchDir dir;
  const Toolchain nasm(Syntax::kNasm, dir.path().string());
  if (!nasm.available()) GTEST_SKIP() << "nasm is not installed";
  const Toolchain gas(Syntax::kGas, dir.path().string());
  const std::string px = SpriteSheet();
  for (Format f : kFormats) {
    SCOPED_TRACE(compress::FormatName(f));
    std::string log;
    const Assembled nasm_form = AssembleBoth(nasm, PictureListing(SheetOptions(f, Syntax::kNasm, true), px),
                                             PictureListing(SheetOptions(f, Syntax::kNasm, false), px));
    ASSERT_FALSE(nasm_form.routine.empty());
    for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm}) {
      SCOPED_TRACE(SyntaxOf(syntax).name);
      // The routine alone: the classic syntax's data is not nasm's.
      const std::string listing = PictureListing(SheetOptions(f, syntax, true), px);
      const size_t from = listing.find("sheet_unpack PROC NEAR"), to = listing.find("sheet_unpack ENDP");
      ASSERT_NE(from, std::string::npos);
      ASSERT_NE(to, std::string::npos);
      const std::string routine = MasmAsNasm(listing.substr(from, to + 17 - from));
      const auto got = nasm.Build(routine, log);
      ASSERT_TRUE(got.has_value()) << log << routine;
      EXPECT_EQ(*got, nasm_form.routine);
    }
    if (!gas.available()) continue;
    const std::string listing = PictureListing(SheetOptions(f, Syntax::kGas, true), px);
    const auto got = gas.Build(listing, log);
    ASSERT_TRUE(got.has_value()) << log << listing;
    EXPECT_EQ(*got, nasm_form.data + nasm_form.routine);
  }
}

// Unpacks every stream of the listing's array and writes what it gives.
constexpr const char* kCMain = R"(#include <stdio.h>
#include <stddef.h>
#include "listing.c"
int main(void)
{
    static unsigned char out[65536];
    size_t at = 0;
    while (at < sheet_len) {
        const size_t n = sheet_unpack(sheet + at, out);
        fwrite(out, 1, n, stdout);
        at += 2 + (sheet[at] | (size_t)sheet[at + 1] << 8);
    }
    return 0;
}
)";

TEST(UnpackC, TheFunctionGivesEveryCaseBack) {
  ScratchDir dir;
  const Toolchain cc(Syntax::kC, dir.path().string());
  if (!cc.available()) GTEST_SKIP() << "no C compiler";
  for (Format f : kFormats) {
    for (const PackCase& c : compress::testing::PackCases()) {
      SCOPED_TRACE(std::string(compress::FormatName(f)) + ": " + c.name);
      const std::string in(c.bytes.begin(), c.bytes.end());
      std::string log;
      const std::string listing = Listing(PackedOptions(f, Syntax::kC, true, 1000), in);
      const auto got = cc.Build(listing, log, kCMain);
      ASSERT_TRUE(got.has_value()) << log << listing;
      EXPECT_TRUE(*got == in);
    }
  }
}

}  // namespace
}  // namespace terevox
