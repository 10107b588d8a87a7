// Every format and variant the decoders take, from fixtures the tiny
// encoders make: the indices, the palette and the header facts must come
// out as stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "picture/picture.h"

namespace terevox::testing_support {
namespace {

using picture::Decoded;
using picture::Format;

// One row of the table that Cases() builds. The rows are filled by position, so a field added or
// moved here must be added or moved in each of them.
struct Case {
  const char* name;
  // The complete bytes of an encoded file, not a path; DecodeBytes() reads them from memory.
  std::string file;
  Format format;
  // Bits per pixel of the stored file: planes count together, so 1 bit in 4 planes is 4, and an
  // RGB PNG is 24 although its pixels come out as indices.
  int bits;
  // This follows the file rather than the sprite: the 16-colour sprite gives 256 entries in an
  // 8-bit BMP but 16 in an 8-bit PNG, and a BMP that declares 8 used colours gives 8.
  size_t colours;          // palette size the decoder must report
  // False where the file stores no palette of its own (version 3 PCX, grey PNG);
  // DefaultAndRampPalettes checks entries of those.
  bool sprite_palette;     // the first colours are the sprite's own
  Sprite expect;           // indices and size
};

// The source is destroyed on return, and callers often pass a temporary string, so the result has
// to own its pixels and palette.
Decoded DecodeBytes(const std::string& bytes) {
  picture::MemorySource source(bytes);
  return picture::Decode(source);
}

std::vector<Case> Cases() {
  const Sprite s256 = Pattern(70, 64, 256);  // values from 0C0h up need the PCX escape
  const Sprite s16 = Pattern(13, 7, 16);     // odd width: padding everywhere
  const Sprite s4 = Pattern(11, 9, 4);
  const Sprite s2 = Pattern(19, 5, 2);
  const Sprite s8 = Pattern(10, 6, 8);
  const Sprite bands = Bands(300, 4, 256);   // runs longer than any one code holds
  // Large enough that its rows are read by several threads; every row
  // differs from every other, and the odd width pads each.
  Sprite large = Pattern(2051, 1100, 256);
  for (uint32_t y = 0; y < large.height; ++y)
    for (uint32_t x = 0; x < large.width; ++x)
      large.pixels[y * large.width + x] = static_cast<uint8_t>(x * 7 + y * 13 + (y >> 8) * 5);
  return {
      {"pcx 8-bit RLE", PcxFile(s256), Format::kPcx, 8, 256, true, s256},
      {"pcx 8-bit long runs", PcxFile(bands), Format::kPcx, 8, 256, true, bands},
      {"pcx 8-bit stored", PcxFile(s16, {.rle = false}), Format::kPcx, 8, 256, true, s16},
      {"pcx 8-bit odd BytesPerLine padding", PcxFile(s16, {.extra_bytes = 1}), Format::kPcx, 8, 256, true, s16},
      {"pcx 1-bit 1 plane", PcxFile(s2, {.depth = 1}), Format::kPcx, 1, 2, true, s2},
      {"pcx 1-bit 4 planes EGA", PcxFile(s16, {.depth = 1, .planes = 4}), Format::kPcx, 4, 16, true, s16},
      {"pcx 1-bit 4 planes padded", PcxFile(s16, {.depth = 1, .planes = 4, .extra_bytes = 3}), Format::kPcx, 4, 16,
       true, s16},
      {"pcx 2-bit 1 plane", PcxFile(s4, {.depth = 2}), Format::kPcx, 2, 4, true, s4},
      {"pcx 4-bit 1 plane", PcxFile(s16, {.depth = 4}), Format::kPcx, 4, 16, true, s16},
      {"pcx version 3 default palette", PcxFile(s16, {.depth = 1, .planes = 4, .version = 3}), Format::kPcx, 4, 16,
       false, s16},
      {"bmp 8-bit bottom up", BmpFile(s256), Format::kBmp, 8, 256, true, s256},
      {"bmp 8-bit top down", BmpFile(s16, {.top_down = true}), Format::kBmp, 8, 256, true, s16},
      {"bmp 8-bit large bottom up", BmpFile(large), Format::kBmp, 8, 256, true, large},
      {"bmp 8-bit large top down", BmpFile(large, {.top_down = true}), Format::kBmp, 8, 256, true, large},
      {"bmp 8-bit few colours used", BmpFile(s8, {.colours_used = 8}), Format::kBmp, 8, 8, true, s8},
      {"bmp 4-bit", BmpFile(s16, {.bits = 4}), Format::kBmp, 4, 16, true, s16},
      {"bmp 1-bit", BmpFile(s2, {.bits = 1}), Format::kBmp, 1, 2, true, s2},
      {"bmp RLE8", BmpFile(s16, {.compression = 1}), Format::kBmp, 8, 256, true, s16},
      {"bmp RLE8 wide", BmpFile(s256, {.compression = 1}), Format::kBmp, 8, 256, true, s256},
      {"bmp RLE8 long runs", BmpFile(bands, {.compression = 1}), Format::kBmp, 8, 256, true, bands},
      {"bmp RLE4", BmpFile(s16, {.bits = 4, .compression = 2}), Format::kBmp, 4, 16, true, s16},
      {"bmp OS/2 core header", BmpFile(s16, {.os2 = true}), Format::kBmp, 8, 256, true, s16},
      {"bmp OS/2 core header 4-bit", BmpFile(s16, {.bits = 4, .os2 = true}), Format::kBmp, 4, 16, true, s16},
      {"png indexed 8-bit", PngFile(s256), Format::kPng, 8, 256, true, s256},
      {"png indexed 4-bit", PngFile(s16, {.depth = 4}), Format::kPng, 4, 16, true, s16},
      {"png indexed 2-bit", PngFile(s4, {.depth = 2}), Format::kPng, 2, 4, true, s4},
      {"png indexed 1-bit", PngFile(s2, {.depth = 1}), Format::kPng, 1, 2, true, s2},
      {"png indexed 8-bit interlaced", PngFile(s16, {.interlace = true}), Format::kPng, 8, 16, true, s16},
      {"png indexed 2-bit interlaced", PngFile(s4, {.depth = 2, .interlace = true}), Format::kPng, 2, 4, true, s4},
      {"png indexed 1-bit interlaced", PngFile(s2, {.depth = 1, .interlace = true}), Format::kPng, 1, 2, true, s2},
      {"png grey 8-bit", PngFile(s256, {.kind = PngKind::kGrey}), Format::kPng, 8, 256, false, s256},
      {"png rgb", PngFile(s16, {.kind = PngKind::kRgb}), Format::kPng, 24, 16, true, s16},
      {"png rgba", PngFile(s256, {.kind = PngKind::kRgba}), Format::kPng, 32, 256, true, s256},
      {"png rgb interlaced", PngFile(s16, {.kind = PngKind::kRgb, .interlace = true}), Format::kPng, 24, 16, true,
       s16},
      {"gif global palette", GifFile(s256), Format::kGif, 8, 256, true, s256},
      {"gif local palette", GifFile(s16, {.local_palette = true}), Format::kGif, 4, 16, true, s16},
      {"gif interlaced", GifFile(s16, {.interlace = true}), Format::kGif, 4, 16, true, s16},
      {"gif 1-bit", GifFile(s2, {.extension = false}), Format::kGif, 1, 2, true, s2},
      {"pbm ByteRun1", IffFile(s256), Format::kPbm, 8, 256, true, s256},
      {"pbm ByteRun1 long runs", IffFile(bands), Format::kPbm, 8, 256, true, bands},
      {"pbm stored odd width", IffFile(s16, {.byterun = false}), Format::kPbm, 8, 16, true, s16},
      {"ilbm 4 planes ByteRun1", IffFile(s16, {.ilbm = true, .planes = 4}), Format::kIlbm, 4, 16, true, s16},
      {"ilbm 8 planes stored", IffFile(s256, {.ilbm = true, .byterun = false}), Format::kIlbm, 8, 256, true, s256},
      {"ilbm 1 plane with mask", IffFile(s2, {.ilbm = true, .planes = 1, .mask = true}), Format::kIlbm, 1, 2, true,
       s2},
      {"ilbm CMAP after BODY", IffFile(s8, {.ilbm = true, .planes = 3, .cmap_last = true}), Format::kIlbm, 3, 8, true,
       s8},
  };
}

// Decodes each row of the table and compares the header facts first, then the indices, then the
// palette. A failed ASSERT leaves the whole test, so the rows after it are not run; a failed
// EXPECT lets the loop go on.
TEST(PictureDecode, EveryFormatAndVariantGivesTheStoredIndices) {
  for (const Case& c : Cases()) {
    // The checks sit on the same source lines for every row, so the name is what tells a failure's
    // row.
    SCOPED_TRACE(c.name);
    const Decoded d = DecodeBytes(c.file);
    // The picture is worth reading only with this status, so the test stops here and prints the
    // decoder's own message.
    ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
    const picture::Picture& p = d.picture;
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.width, c.expect.width);
    EXPECT_EQ(p.height, c.expect.height);
    EXPECT_EQ(p.bits, c.bits);
    EXPECT_EQ(p.palette.size(), c.colours);
    // Vector equality covers the length too. For RGB and RGBA files it also relies on the pattern
    // using distinct colours that first appear in index order, because the decoder numbers colours
    // as it meets them.
    EXPECT_EQ(p.pixels, c.expect.pixels);
    if (c.sprite_palette) {
      // Guards the indexing below. The decoded palette may be longer, as with 16 sprite colours in
      // a 256-entry table, and the entries past the sprite's own are not compared.
      ASSERT_GE(p.palette.size(), c.expect.palette.size());
      for (size_t i = 0; i < c.expect.palette.size(); ++i) EXPECT_EQ(p.palette[i], c.expect.palette[i]) << i;
    }
  }
}

TEST(PictureDecode, DefaultAndRampPalettes) {
  // Version 3 PCX carries no palette: EGA's colours; a grey PNG: a ramp.
  const Decoded pcx = DecodeBytes(PcxFile(Pattern(8, 2, 16), {.depth = 1, .planes = 4, .version = 3}));
  ASSERT_EQ(pcx.status, Decoded::kPicture);
  EXPECT_EQ(pcx.picture.palette[1], (picture::Colour{0, 0, 170}));
  EXPECT_EQ(pcx.picture.palette[6], (picture::Colour{170, 85, 0}));
  const Decoded mono = DecodeBytes(PcxFile(Pattern(8, 2, 2), {.depth = 1, .version = 3}));
  ASSERT_EQ(mono.status, Decoded::kPicture);
  EXPECT_EQ(mono.picture.palette, (std::vector<picture::Colour>{{0, 0, 0}, {255, 255, 255}}));
  // PIL's 1-bit PCX: a version 2 header with eight black colours, then
  // eight white ones.
  std::string pil = PcxFile(Pattern(8, 2, 2), {.depth = 1, .version = 2});
  pil.replace(16, 48, std::string(24, '\0') + std::string(24, '\xff'));
  const Decoded pil_mono = DecodeBytes(pil);
  ASSERT_EQ(pil_mono.status, Decoded::kPicture);
  EXPECT_EQ(pil_mono.picture.palette, (std::vector<picture::Colour>{{0, 0, 0}, {255, 255, 255}}));
  for (int depth : {2, 8}) {
    const Decoded grey = DecodeBytes(PngFile(Pattern(8, 2, 1u << depth), {.kind = PngKind::kGrey, .depth = depth}));
    ASSERT_EQ(grey.status, Decoded::kPicture) << grey.error;
    EXPECT_EQ(grey.picture.palette.back(), (picture::Colour{255, 255, 255}));
    EXPECT_EQ(grey.picture.palette[1].r, 255 / ((1 << depth) - 1));
  }
}

TEST(PictureDecode, TrueColourPaletteFollowsFirstAppearance) {
  // Colours stored as 2, 0, 1 in the first row, 3 first seen in the second:
  // the palette is in that order, whatever the encoder's order was, and the
  // interlaced file (which decodes row 1 late) gives the same.
  Sprite s{4, 2, Pattern(1, 1, 4).palette, {2, 0, 2, 1, 1, 3, 0, 2}};
  // By first appearance the old colours 2, 0, 1, 3 become 0, 1, 2, 3, so row 2 0 2 1 turns into 0
  // 1 0 2 and row 1 3 0 2 into 2 3 1 0.
  const std::vector<uint8_t> expected = {0, 1, 0, 2, 2, 3, 1, 0};
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace);
    const Decoded d = DecodeBytes(PngFile(s, {.kind = PngKind::kRgb, .interlace = interlace}));
    ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
    EXPECT_EQ(d.picture.pixels, expected);
    // Comparing with exactly four entries also rules out a palette filled up to 256.
    EXPECT_EQ(d.picture.palette,
              (std::vector<picture::Colour>{s.palette[2], s.palette[0], s.palette[1], s.palette[3]}));
  }
}

// Asked to keep true colour, each decoder gives a true-colour picture as its
// colours, channel by channel as stored; refused as before otherwise. An
// indexed picture stays one of indices.
TEST(PictureDecode, TrueColourKeptAsItsColours) {
  const auto at = [](uint32_t x, uint32_t y) {
    const uint32_t c = TrueColourAt(x, y);
    return picture::Colour{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
  };
  // 5 bits of each, widened back to 8 as a 16-bit BMP's.
  const auto at15 = [&](uint32_t x, uint32_t y) {
    const auto widen = [](uint8_t v) { return static_cast<uint8_t>((v >> 3) << 3 | v >> 5); };
    const picture::Colour c = at(x, y);
    return picture::Colour{widen(c.r), widen(c.g), widen(c.b)};
  };
  const Sprite s = Pattern(21, 9, 256);
  const auto from_palette = [&](uint32_t x, uint32_t y) { return s.palette[s.At(x, y)]; };
  const struct {
    const char* name;
    std::string file;
    int bits;
    uint32_t width, height;
    std::function<picture::Colour(uint32_t, uint32_t)> colour;
    bool indexed_otherwise;  // not kept, it becomes a picture of indices (else it is refused)
  } cases[] = {
      {"png rgb, more than 256 colours", PngTrueColourFile(20, 15), 24, 20, 15, at, false},
      {"png rgba interlaced", PngFile(s, {.kind = PngKind::kRgba, .interlace = true}), 32, 21, 9, from_palette, true},
      {"bmp 24-bit", BmpTrueColourFile(9, 7), 24, 9, 7, at, false},
      {"bmp 32-bit", BmpTrueColourFile(9, 7, 32), 32, 9, 7, at, false},
      {"bmp 16-bit", BmpTrueColourFile(9, 7, 16), 16, 9, 7, at15, false},
      {"pcx 3 planes", PcxTrueColourFile(11, 5), 24, 11, 5, at, false},
      {"ilbm 24 planes", IlbmTrueColourFile(19, 4), 24, 19, 4, at, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    picture::MemorySource source(c.file);
    const Decoded d = picture::Decode(source, picture::TrueColour::kKept);
    ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
    const picture::Picture& p = d.picture;
    EXPECT_EQ(p.bits, c.bits);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    EXPECT_TRUE(p.pixels.empty());
    EXPECT_TRUE(p.palette.empty());
    ASSERT_EQ(p.colours.size(), size_t{c.width} * c.height);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(p.colours[size_t{y} * c.width + x], c.colour(x, y)) << x << ", " << y;
    EXPECT_EQ(DecodeBytes(c.file).status, c.indexed_otherwise ? Decoded::kPicture : Decoded::kBad);
  }
  for (const std::string& indexed : {PngFile(s), BmpFile(s), PcxFile(s), GifFile(s)}) {
    picture::MemorySource source(indexed);
    const Decoded d = picture::Decode(source, picture::TrueColour::kKept);
    ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
    EXPECT_FALSE(d.picture.IsTrueColour());
    EXPECT_EQ(d.picture.pixels, s.pixels);
  }
}

TEST(PictureDecode, GifFramePlacedOnTheScreen) {
  // A 2 x 2 frame at (1, 2) of a 4 x 4 screen with background colour 3.
  Sprite frame{2, 2, Pattern(1, 1, 4).palette, {0, 1, 2, 0}};
  const Decoded d = DecodeBytes(GifFile(frame, {.left = 1, .top = 2, .screen_w = 4, .screen_h = 4, .background = 3}));
  ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
  EXPECT_EQ(d.picture.width, 4u);
  EXPECT_EQ(d.picture.height, 4u);
  EXPECT_EQ(d.picture.pixels, (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 1, 3, 3, 2, 0, 3}));
  // A frame reaching past the screen is cut at its edge.
  const Decoded cut = DecodeBytes(GifFile(frame, {.left = 3, .top = 3, .screen_w = 4, .screen_h = 4}));
  ASSERT_EQ(cut.status, Decoded::kPicture) << cut.error;
  EXPECT_EQ(cut.picture.At(3, 3), 0);
  EXPECT_EQ(cut.picture.At(2, 3), 0);
  // Rows below the screen are not decoded: a 4 x 2 screen over a 4 x 40
  // frame whose data ends with the last row on the screen decodes, in order
  // (rows 0 and 1) and interlaced (the first three passes, then row 1).
  const Sprite tall = Pattern(4, 40, 4);
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "in order");
    std::string file = GifFile(tall, {.interlace = interlace, .screen_w = 4, .screen_h = 2});
    file.resize(13 + 3 * 4 + 8 + 10);  // header, palette, extension, frame header
    std::vector<uint8_t> data;
    for (uint32_t y : interlace ? std::vector<uint32_t>{0, 8, 16, 24, 32, 4, 12, 20, 28, 36, 2, 6, 10, 14, 18, 22,
                                                        26, 30, 34, 38, 1}
                                : std::vector<uint32_t>{0, 1})
      for (uint32_t x = 0; x < 4; ++x) data.push_back(tall.At(x, y));
    file += GifLzw(data, 2) + ";";
    const Decoded below = DecodeBytes(file);
    ASSERT_EQ(below.status, Decoded::kPicture) << below.error;
    EXPECT_EQ(below.picture.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 3, 0, 1, 2}));
  }
  // A frame of more pixels than a picture may have is refused before any is
  // decoded.
  const std::string huge_file = GifFile(tall, {.screen_w = 4, .screen_h = 2});
  picture::MemorySource huge(huge_file);
  const Decoded refused = picture::DecodeAs(huge, Format::kGif, 128);
  EXPECT_EQ(refused.error, "GIF frame is 4 x 40 pixels, more than 2^7");
}

TEST(PictureDecode, BmpRleJumpLeavesPixelsAtZero) {
  // 4 x 2, RLE8, bottom up: row 0 (the bottom) "5 5", a jump of (1, 1), then
  // "7" and the end: the skipped pixels hold 0.
  Sprite s = Pattern(4, 2, 8);
  // The encoder supplies the headers and palette; its pixel data is cut off below and replaced by
  // codes written by hand.
  std::string f = BmpFile(s, {.compression = 1});
  // File header, info header and 256 palette entries of 4 bytes: 1078 bytes, where the pixel data
  // starts.
  const size_t offset = 14 + 40 + 256 * 4;
  f.resize(offset);
  // The length is given because the codes contain zero bytes, at which a plain literal would end.
  f += std::string("\x02\x05\x00\x02\x01\x01\x01\x07\x00\x01", 10);
  const Decoded d = DecodeBytes(f);
  ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
  // Pixels are stored top row first. The run ends at x 2 of the bottom row, the jump moves to x 3
  // one row up, and the 7 lands there, last in the top row.
  EXPECT_EQ(d.picture.pixels, (std::vector<uint8_t>{0, 0, 0, 7, 5, 5, 0, 0}));
}

TEST(PictureDecode, BmpRleRunsIntoTheRowPaddingAreDropped) {
  // 5 x 2, RLE8, bottom up, as ImageMagick codes it: runs to the end of the
  // row's 32-bit words (one of 8; one of 6 across the edge and one of 2 in
  // the padding alone); the 3 pixels in the padding go.
  std::string f = BmpFile(Pattern(5, 2, 8), {.compression = 1});
  const size_t offset = 14 + 40 + 256 * 4;
  f.resize(offset);
  f += std::string("\x08\x03\x00\x00\x06\x04\x02\x06\x00\x00\x00\x01", 12);
  const Decoded d = DecodeBytes(f);
  ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
  EXPECT_EQ(d.picture.pixels, (std::vector<uint8_t>{4, 4, 4, 4, 4, 3, 3, 3, 3, 3}));
}

// A header's size is checked against what the file's data can hold before
// the pixels are allocated; a picture of one colour, coded as tightly as its
// coding allows, must still pass that check.
TEST(PictureDecode, PicturesCodedAsTightlyAsPossibleStillDecode) {
  Sprite one = Pattern(630, 40, 2);  // rows of ten PCX runs of 63
  std::fill(one.pixels.begin(), one.pixels.end(), 1);
  Sprite plain = Pattern(256, 40, 2);  // rows of two ByteRun1 runs of 128
  std::fill(plain.pixels.begin(), plain.pixels.end(), 1);
  Sprite blank = Pattern(300, 300, 2);  // nothing but an RLE end of picture
  std::fill(blank.pixels.begin(), blank.pixels.end(), 0);
  std::string bmp = BmpFile(blank, {.compression = 1});
  bmp.resize(14 + 40 + 256 * 4);
  bmp += std::string("\0\1", 2);
  const struct {
    const char* name;
    std::string file;
    const Sprite& expect;
  } cases[] = {
      {"pcx 8-bit", PcxFile(one), one},
      {"pcx 1-bit 4 planes", PcxFile(one, {.depth = 1, .planes = 4}), one},
      {"pbm", IffFile(plain), plain},
      {"ilbm with a mask plane", IffFile(plain, {.ilbm = true, .planes = 2, .mask = true}), plain},
      {"bmp RLE8 ending at once", bmp, blank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = DecodeBytes(c.file);
    ASSERT_EQ(d.status, Decoded::kPicture) << d.error;
    EXPECT_EQ(d.picture.pixels, c.expect.pixels);
  }
}

TEST(PictureRecognise, ByContentNeverByName) {
  // Files that only look like pictures at a glance stay raw; so does a
  // picture's magic with nothing behind it when it needs more to be sure.
  const struct {
    const char* name;
    std::string bytes;
    // The two PCX heads differ in reach: the plane count is byte 65 of the header, so 66 bytes
    // include it and 60 do not.
    bool picture;
  } cases[] = {
      {"empty", "", false},
      {"text", "hello, world\n", false},
      {"BM then text", "BM is a common start of a text file", false},
      {"0Ah then text", "\nline\n", false},
      {"FORM of another kind", std::string("FORM\0\0\0\x04" "AIFF", 12), false},
      {"PNG magic", "\x89PNG\r\n\x1a\n", true},
      {"GIF87a", "GIF87a", true},
      {"PCX head", PcxFile(Pattern(2, 2, 16)).substr(0, 66), true},
      {"raw pixels 0Ah 0 0 1 ...", std::string("\x0a\0\0\x01", 4) + std::string(124, '\x07'), false},
      {"PCX head cut before its planes", PcxFile(Pattern(2, 2, 16)).substr(0, 60), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    picture::Format format;
    EXPECT_EQ(picture::Recognise(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), format),
              c.picture);
    // Recognised rows hold little more than a file's start, so only the rejected ones are decoded;
    // they must come back as raw data, not as an error.
    if (!c.picture) {
      EXPECT_EQ(DecodeBytes(c.bytes).status, Decoded::kRaw);
    }
  }
  // The name plays no part: a PCX called .bmp is a PCX, a text called .pcx raw.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "terevox_picture_names";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // DecodeFile() opens the file.
  std::ofstream(dir / "sheet.bmp", std::ios::binary) << PcxFile(Pattern(3, 3, 16));
  std::ofstream(dir / "notes.pcx", std::ios::binary) << "just text";
  EXPECT_EQ(picture::DecodeFile((dir / "sheet.bmp").string()).picture.format, Format::kPcx);
  EXPECT_EQ(picture::DecodeFile((dir / "notes.pcx").string()).status, Decoded::kRaw);
  // A file that cannot be opened is an error with a system error number, unlike an unrecognised
  // one, which is raw.
  const Decoded missing = picture::DecodeFile((dir / "missing.png").string());
  EXPECT_EQ(missing.status, Decoded::kBad);
  EXPECT_NE(missing.error_number, 0);
  // The checks above are EXPECTs, which carry on after a failure, so the directory is still
  // removed.
  std::filesystem::remove_all(dir);
}

TEST(PictureDecode, DescribeNamesWhatInfoShows) {
  const Decoded d = DecodeBytes(PcxFile(Pattern(320, 200, 256)));
  ASSERT_EQ(d.status, Decoded::kPicture);
  // The text is compared whole, so a change to its wording, order or spacing has to be made here
  // as well.
  EXPECT_EQ(picture::Describe(d.picture), "PCX, 320 x 200, 8 bits, 256 colours");
}

}  // namespace
}  // namespace terevox::testing_support
