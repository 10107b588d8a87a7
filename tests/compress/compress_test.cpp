/*
 * Packs shared and random inputs as PackBits and LZ4 and checks the streams from several sides.
 * PackBits output goes through a second decoder written here and is compared in size with an
 * exhaustive search for the shortest encoding. Both formats must also come back unchanged through
 * Unpack, which appends to its output, and through UnpackStreams, which reads streams behind
 * 16-bit length words. Cut or malformed streams have to be refused. Where a Python interpreter is
 * configured, a script reads the LZ4 blocks as well.
 */
#include "compress/compress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "compress/cases.h"
#include "support/scratch.h"

namespace terevox::compress {
namespace {

using testing::PackCase;
using testing::PackCases;
using testing::RandomBytes;

// A PackBits decoder written from TN1023 alone.
std::vector<uint8_t> UnpackBitsByTheNote(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size()) {
    // The signed view splits the headers: 00h to 7Fh announce a copy, 81h to FFh a repeat, and 80h
    // (-128) does nothing and has no byte after it.
    const int n = static_cast<int8_t>(in[i++]);
    if (n >= 0) {
      // Header n stands for n + 1 bytes, so 2 copies three. at() throws when the stream ends too
      // early, which fails the test instead of reading past the end.
      for (int k = 0; k <= n; ++k) out.push_back(in.at(i++));
    } else if (n != -128) {
      const uint8_t b = in.at(i++);
      // A repeat header n gives 1 - n bytes: FEh is -2 and writes the byte three times.
      for (int k = 0; k < 1 - n; ++k) out.push_back(b);
    }
  }
  return out;
}

// The shortest PackBits size by plain relaxation over every header.
size_t ShortestPackBits(const std::vector<uint8_t>& in) {
  // best[i] is the fewest packed bytes that cover the first i input bytes. A place is always
  // reached before it is used as a start, since a copy of one byte leads there from the place
  // before, so SIZE_MAX never enters a sum.
  std::vector<size_t> best(in.size() + 1, SIZE_MAX);
  best[0] = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    // A copy costs its header and its bytes.
    for (size_t n = 1; n <= 128 && i + n <= in.size(); ++n) best[i + n] = std::min(best[i + n], best[i] + 1 + n);
    // A repeat costs two bytes whatever its length, and the loop ends at the first byte that
    // differs. For the input 7, 7 a copy takes 3 bytes and a repeat 2, so the answer is 2.
    for (size_t n = 2; n <= 128 && i + n <= in.size() && in[i + n - 1] == in[i]; ++n)
      best[i + n] = std::min(best[i + n], best[i] + 2);
  }
  return best.back();
}

TEST(PackBits, EveryCaseUnpacksByTheNoteAndIsShortest) {
  for (const PackCase& c : PackCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> packed = PackBits(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(UnpackBitsByTheNote(packed), c.bytes);
    EXPECT_EQ(packed.size(), ShortestPackBits(c.bytes));
  }
}

TEST(PackBits, ShortestOnShortRandomRuns) {
  // Few values make runs of every length next to copies: the parse choices
  // a greedy encoder gets wrong.
  for (uint32_t seed = 0; seed < 200; ++seed) {
    // Lengths go from 1 to 598 in steps of 3, with two, three or four different values.
    const std::vector<uint8_t> in = RandomBytes(1 + seed * 3, seed, 2 + seed % 3);
    const std::vector<uint8_t> packed = PackBits(in.data(), in.size());
    ASSERT_EQ(UnpackBitsByTheNote(packed), in) << seed;
    ASSERT_EQ(packed.size(), ShortestPackBits(in)) << seed;
  }
}

TEST(PackBits, TheNotesExampleInFifteenBytes) {
  const std::vector<uint8_t> in = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00,
                                   0x2A, 0x22, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const std::vector<uint8_t> packed = PackBits(in.data(), in.size());
  // The parts are a run of 3 (2 bytes), a copy of 3 (4), a run of 4 (2), a copy of 4 (5) and a run
  // of 10 (2).
  EXPECT_EQ(packed.size(), 15u);
  EXPECT_EQ(UnpackBitsByTheNote(packed), in);
}

TEST(Unpack, EveryFormatGivesEveryCaseBack) {
  for (Format f : {Format::kPackBits, Format::kLz4}) {
    for (const PackCase& c : PackCases()) {
      SCOPED_TRACE(std::string(FormatName(f)) + ": " + c.name);
      const std::vector<uint8_t> packed = Pack(f, c.bytes.data(), c.bytes.size());
      std::vector<uint8_t> out = {0x55};  // appended after what is there
      ASSERT_TRUE(Unpack(f, packed.data(), packed.size(), out));
      // The extra byte is the one put in before the call; an Unpack that cleared its output would
      // come out one short.
      ASSERT_EQ(out.size(), c.bytes.size() + 1);
      EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), out.begin() + 1));
    }
  }
}

TEST(Unpack, RefusesStreamsCutShortOrBroken) {
  struct Bad {
    Format format;
    std::vector<uint8_t> bytes;
  };
  // No bytes at all is broken for LZ4, which needs a token, but is the whole PackBits stream of an
  // empty input. In the last entry one literal has been written when the offset 9 reaches back
  // before it.
  const Bad bad[] = {
      {Format::kPackBits, {2, 1, 2}},   // a copy of 3 with 2 bytes
      {Format::kPackBits, {0xFE}},      // a repeat without its byte
      {Format::kLz4, {}},               // no token at all
      {Format::kLz4, {0x40, 1, 2}},     // 4 literals, 2 there
      {Format::kLz4, {0x1F, 7, 9, 0}},  // a match before any output
  };
  for (const Bad& b : bad) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(Unpack(b.format, b.bytes.data(), b.bytes.size(), out))
        << FormatName(b.format) << " " << b.bytes.size();
  }
}

TEST(UnpackStreams, StreamsOneAfterAnotherBehindTheirLengthWords) {
  const std::vector<uint8_t> a(300, 5), b = RandomBytes(70, 4);
  for (Format f : {Format::kPackBits, Format::kLz4}) {
    std::vector<uint8_t> listed;
    for (const auto* part : {&a, &b}) {
      const std::vector<uint8_t> packed = Pack(f, part->data(), part->size());
      // The length word counts the packed bytes, low byte first: 300 equal bytes pack into three
      // repeats, 6 bytes, so PackBits lists 06 00 before them.
      listed.push_back(static_cast<uint8_t>(packed.size()));
      listed.push_back(static_cast<uint8_t>(packed.size() >> 8));
      listed.insert(listed.end(), packed.begin(), packed.end());
    }
    std::vector<uint8_t> out, want = a;
    want.insert(want.end(), b.begin(), b.end());
    ASSERT_TRUE(UnpackStreams(f, listed.data(), listed.size(), out));
    EXPECT_EQ(out, want);
    out.clear();
    // The second length word now promises one byte more than is left.
    EXPECT_FALSE(UnpackStreams(f, listed.data(), listed.size() - 1, out));  // the last one cut
    out.clear();
    EXPECT_FALSE(UnpackStreams(f, listed.data(), 1, out));  // half a length word
  }
}

TEST(FormatNames, BothWays) {
  for (Format f : {Format::kPackBits, Format::kLz4}) EXPECT_EQ(FormatOf(FormatName(f)), f);
  EXPECT_FALSE(FormatOf("zip").has_value());
  EXPECT_EQ(FormatName(Format::kNone), "");
}

#ifdef TEREVOX_EMULATOR_PYTHON
// The LZ4 blocks are read by another decoder than liblz4's own: the Python
// binding's (Debian's python3-lz4).
TEST(Lz4, TheReferenceBindingReadsEveryCase) {
  const testing_support::ScratchDir dir;
  int k = 0;
  for (const PackCase& c : PackCases()) {
    const std::vector<uint8_t> packed = Lz4(c.bytes.data(), c.bytes.size());
    // Files are named by case number, and after the loop k is the number of pairs the script is
    // told to read.
    const std::string base = std::to_string(k++);
    dir.Make(base + ".in", std::string(c.bytes.begin(), c.bytes.end()));
    dir.Make(base + ".lz4", std::string(packed.begin(), packed.end()));
  }
  const std::string command = std::string(TEREVOX_EMULATOR_PYTHON) + " " + TEREVOX_SOURCE_DIR +
                              "/tests/compress/lz4_reference.py " + dir.path().string() + " " + std::to_string(k);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
#endif

}  // namespace
}  // namespace terevox::compress
