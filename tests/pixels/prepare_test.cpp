/*
 * Writes small PCX files to a scratch directory and checks what PreparePicture makes of them: a
 * decoded picture, a decoder's error, a file error or raw bytes. TakeMaxSize comes after it and
 * writes the picture's width to the settings only when there is a picture whose width fits the
 * limit; otherwise it returns false and the settings keep their 320.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "picture/picture.h"
#include "pixels/prepare.h"
#include "support/picture_files.h"
#include "support/scratch.h"

namespace terevox::pixels {
namespace {

using testing_support::Pattern;
using testing_support::PcxFile;
using testing_support::ScratchDir;

struct Settings {
  int16_t MaxSize = 320;
};

TEST(PreparePicture, APictureTakesItsWidthAsMaxSizeAndItsPaletteAsBytes) {
  ScratchDir dir;
  const testing_support::Sprite s = Pattern(5, 3, 4);
  const std::string path = dir.Make("small.pcx", PcxFile(s));
  const PreparedPicture p = PreparePicture(path, {.max_size = 9999});
  ASSERT_EQ(p.status, PreparedPicture::kPicture);
  EXPECT_EQ(p.MaxSize, 5);
  EXPECT_EQ(p.Indices(), std::string(s.pixels.begin(), s.pixels.end()));
  // At least 12, as the decoded palette may hold more than the pattern's four colours; the exact
  // size, three bytes an entry, is checked below.
  ASSERT_GE(p.palette.size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    // The palette is made of char, which may be signed: without the cast 200 could compare as -56.
    EXPECT_EQ(static_cast<uint8_t>(p.palette[3 * i]), s.palette[i].r);
    EXPECT_EQ(static_cast<uint8_t>(p.palette[3 * i + 1]), s.palette[i].g);
    EXPECT_EQ(static_cast<uint8_t>(p.palette[3 * i + 2]), s.palette[i].b);
  }
  EXPECT_EQ(p.palette.size(), 3 * p.picture.palette.size());
  Settings settings;
  EXPECT_TRUE(TakeMaxSize(p, settings));
  EXPECT_EQ(settings.MaxSize, 5);
  EXPECT_EQ(p.AsBody().LineWidth(), 5);
}

TEST(PreparePicture, APictureWiderThanTheOptionsTakeKeepsMaxSize) {
  ScratchDir dir;
  const std::string path = dir.Make("wide.pcx", PcxFile(Pattern(12, 1, 2)));
  // The limit is one under the width, the smallest excess there is; the status stays kPicture and
  // TooWide tells the difference.
  const PreparedPicture p = PreparePicture(path, {.max_size = 11});
  ASSERT_EQ(p.status, PreparedPicture::kPicture);
  EXPECT_TRUE(p.TooWide());
  Settings settings;
  EXPECT_FALSE(TakeMaxSize(p, settings));
  EXPECT_EQ(settings.MaxSize, 320);
}

TEST(PreparePicture, FailuresSayWhatTheDecoderSays) {
  ScratchDir dir;
  std::string broken = PcxFile(Pattern(8, 8, 4));
  broken.resize(broken.size() / 2);
  const std::string bad = dir.Make("broken.pcx", broken);
  // The decoder is asked directly, so the expected message is its own and need not be repeated
  // here.
  const picture::Decoded decoded = picture::DecodeFile(bad);
  ASSERT_EQ(decoded.status, picture::Decoded::kBad);
  const PreparedPicture p = PreparePicture(bad, {.max_size = 9999});
  EXPECT_EQ(p.status, PreparedPicture::kBad);
  EXPECT_EQ(p.error, decoded.error);
  EXPECT_FALSE(p.error.empty());

  const PreparedPicture missing = PreparePicture(dir / "none.pcx", {.max_size = 9999});
  EXPECT_EQ(missing.status, PreparedPicture::kUnreadable);
  EXPECT_EQ(missing.error_number, ENOENT);

  Settings settings;
  EXPECT_FALSE(TakeMaxSize(p, settings));
  EXPECT_FALSE(TakeMaxSize(missing, settings));
  EXPECT_EQ(settings.MaxSize, 320);
}

TEST(PreparePicture, RawBytesAndRawAskedForAreNotDecoded) {
  ScratchDir dir;
  EXPECT_EQ(PreparePicture(dir.Make("data.bin", "just bytes"), {}).status, PreparedPicture::kRaw);
  // Not even opened: a broken picture stays raw bytes.
  std::string broken = PcxFile(Pattern(8, 8, 4));
  broken.resize(broken.size() / 2);
  EXPECT_EQ(PreparePicture(dir.Make("broken.pcx", broken), {.raw = true}).status, PreparedPicture::kRaw);
  // A missing file would give kUnreadable if it were opened.
  EXPECT_EQ(PreparePicture(dir / "none.pcx", {.raw = true}).status, PreparedPicture::kRaw);
}

}  // namespace
}  // namespace terevox::pixels
