/*
 * Writes small pictures as PNG, decodes them and compares each pixel with a colour worked out
 * separately from the grid, the input bytes and the palette. RoundTrip carries a canvas through a
 * temporary file to a decoded image, and ExpectRule then checks that image. The last test provokes
 * failures instead and checks which side is blamed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/files.h"
#include "support/png_files.h"
#include "pixels/listed.h"
#include "preview/png.h"

namespace terevox::preview {
namespace {

// Writes the canvas into an unnamed file and reads the PNG back.
testing::RgbImage RoundTrip(Canvas& canvas, PngResult& result) {
  FILE* f = std::tmpfile();
  // WritePng writes to the descriptor beneath the stream, so the rewind must follow it: both share
  // one file offset.
  result = WritePng(canvas, fileno(f));
  std::string bytes;
  std::rewind(f);
  // c is an int so that a 0xFF byte in the PNG is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
  std::fclose(f);
  return testing::DecodePng(bytes);
}

// The rule, pixel by pixel: in a block the palette colour, elsewhere half
// of it, past the end of the input colour 0 halved.
void ExpectRule(const testing::RgbImage& png, const Grid& g, const std::vector<uint8_t>& input,
                const std::vector<Rgb>& palette, int64_t height) {
  // A failed ASSERT leaves this function, so no pixel is read from an image that did not decode or
  // has another size.
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, g.MaxSize);
  ASSERT_EQ(png.height, height);
  const std::set<int64_t> listed = testing::ListedPositions(g);
  for (uint32_t y = 0; y < png.height; ++y)
    for (uint32_t x = 0; x < png.width; ++x) {
      const int64_t pos = int64_t{y} * g.MaxSize + x;
      Rgb want;
      // The end is tested before input is indexed, and it wins over the grid: a block position
      // past the end is still colour 0 halved.
      if (pos >= static_cast<int64_t>(input.size())) {
        want = Dimmed(palette[0]);
      } else {
        want = palette[input[pos]];
        if (!listed.count(pos)) want = Dimmed(want);
      }
      const uint8_t* got = png.At(x, y);
      ASSERT_EQ((Rgb{got[0], got[1], got[2]}), want) << "x " << x << " y " << y;
    }
}

TEST(PngTest, RawInputWithTheVgaPalette) {
  // 8 x 6 pixels holding 0 to 47; the third band lies past the end.
  std::vector<uint8_t> input(48);
  std::iota(input.begin(), input.end(), uint8_t{0});
  // Blocks of 3 x 2 with gaps of 1, two across and three down: 2+1+2+1+2 = 8 lines, while 48 bytes
  // fill only 6.
  const Grid g{3, 2, 1, 2, 3, 8};
  MemoryInput bytes(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  const std::vector<Rgb> vga(VgaPalette().begin(), VgaPalette().end());
  Canvas canvas(g, bytes, 48, vga);
  PngResult result;
  const testing::RgbImage png = RoundTrip(canvas, result);
  ASSERT_TRUE(result.ok()) << result.reason;
  ExpectRule(png, g, input, vga, 8);  // as tall as the grid: position 62 is on line 7
}

TEST(PngTest, IndexedPictureWithItsOwnPalette) {
  // Colour 0 is not black, so that "colour 0 dimmed" past the end shows.
  const std::vector<Rgb> palette = {{200, 100, 50}, {255, 255, 255}, {0, 128, 255}, {10, 20, 30}, {90, 0, 90}};
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) pixels.push_back(static_cast<uint8_t>((x + 2 * y) % 5));
  const Grid g{2, 2, 1, 2, 3, 6};
  MemoryInput bytes(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
  Canvas canvas(g, bytes, 30, palette);
  PngResult result;
  const testing::RgbImage png = RoundTrip(canvas, result);
  ASSERT_TRUE(result.ok()) << result.reason;
  ExpectRule(png, g, pixels, palette, 8);
}

TEST(PngTest, TallerPictureThanGrid) {
  std::vector<uint8_t> input(100, 7);
  // One 2 x 2 block lists positions 0, 1, 10 and 11; the height of 10 comes from the 100 input
  // bytes.
  const Grid g{2, 2, 0, 1, 1, 10};
  MemoryInput bytes(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  const std::vector<Rgb> vga(VgaPalette().begin(), VgaPalette().end());
  Canvas canvas(g, bytes, 100, vga);
  PngResult result;
  ExpectRule(RoundTrip(canvas, result), g, input, vga, 10);
}

TEST(PngTest, Failures) {
  std::vector<uint8_t> input(64, 1);
  MemoryInput bytes(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  const std::vector<Rgb> vga(VgaPalette().begin(), VgaPalette().end());
  {
    // With gaps this grid would be 9999 * 19997 = 199950003 lines tall.
    Canvas huge(Grid{9999, 9999, 9999, 9999, 9999, 9999}, bytes, 64, vga);
    PngResult result;
    const testing::RgbImage png = RoundTrip(huge, result);
    EXPECT_EQ(result.failure, PngResult::kTooLarge);
    EXPECT_NE(result.reason.find("9999 x "), std::string::npos) << result.reason;
    EXPECT_FALSE(png.ok);  // nothing written
  }
  {
    Canvas canvas(Grid{2, 2, 1, 2, 2, 8}, bytes, 64, vga);
    const int read_only = open("/dev/null", O_RDONLY);
    const PngResult result = WritePng(canvas, read_only);
    close(read_only);
    EXPECT_EQ(result.failure, PngResult::kOutput);
    EXPECT_EQ(result.error_number, EBADF);
  }
  {
    // Reading a write-only descriptor gives EBADF, as writing a read-only one does above, so only
    // the failure kind tells input from output.
    const int write_only = open("/dev/null", O_WRONLY);
    FdInput unreadable(write_only);
    Canvas canvas(Grid{2, 2, 1, 2, 2, 8}, unreadable, 64, vga);
    PngResult result;
    RoundTrip(canvas, result);
    close(write_only);
    EXPECT_EQ(result.failure, PngResult::kInput);
    EXPECT_EQ(result.error_number, EBADF);
  }
}

}  // namespace
}  // namespace terevox::preview
