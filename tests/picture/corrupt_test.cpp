// Broken and unsupported pictures: each is refused with a message that says
// what is wrong and where, never decoded half.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/picture_files.h"
#include "picture/picture.h"

namespace terevox::testing_support {
namespace {

using picture::Decoded;

// Builds damaged, contradictory or unsupported pictures, either by patching and cutting the bytes
// of an encoded file or by writing its chunks directly, and checks how the decoder refuses them.
// The byte helpers make field values, Patch lays them over a copy of a file without changing its
// length, and BadPictures collects the results with the expected text for one table-driven test.
// Two further tests stand apart: one compares recognition by content with decoding by a named
// format, the other wraps a good file in a source whose reads fail from a chosen offset. Offsets
// are written out by hand, so they depend on the encoders' layouts.
std::string Patch(std::string f, size_t at, const std::string& bytes) {
  f.replace(at, bytes.size(), bytes);
  return f;
}
// The field helpers return strings that keep their zero bytes, which a plain literal would lose at
// the first one. Joined with +, they patch neighbouring fields in one go.
std::string Le16(unsigned v) {
  std::string s;
  Put16le(s, v);
  return s;
}
// Negative values go in as two's complement: -6 becomes FA FF FF FF, which as a BMP height means
// six rows stored top down.
std::string Le32(uint32_t v) {
  std::string s;
  Put32le(s, v);
  return s;
}
// For IFF fields, which are stored high byte first, unlike those of PCX, BMP and GIF.
std::string Be16(unsigned v) {
  std::string s;
  Put16be(s, v);
  return s;
}

// A PNG of the given header with no pixel data behind it, or (`row`) one
// row's.
std::string PngHeaderOnly(uint32_t width, uint32_t height, bool row = false) {
  // The hex escape ends at the P, which is no hex digit, so the first byte is 89h alone.
  std::string f = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32be(ihdr, width);
  Put32be(ihdr, height);
  // The length is given because the bytes hold zeros. They stand for 8 bits, indexed colour, and
  // the standard compression, filtering and no interlace.
  ihdr += std::string("\x08\x03\0\0\0", 5);
  PngChunk(f, "IHDR", ihdr);
  // Indexed colour requires a palette ahead of the data; six zero bytes make two black entries.
  PngChunk(f, "PLTE", std::string(6, '\0'));
  // A row is one filter byte and one index byte per pixel. A header of 10000 x 10000 thus gets
  // 10001 unpacked bytes, enough for its first row and no more.
  if (row) PngChunk(f, "IDAT", Zlib(std::string(1 + width, '\0')));
  PngChunk(f, "IEND", "");
  return f;
}

// An IFF file with one more chunk (after the form type), its FORM size
// grown to match.
std::string WithIffChunk(const std::string& f, const std::string& chunk) {
  // The first 12 bytes are the FORM id, its size and the form type; the new chunk goes ahead of
  // all the others, so a reader meets it before BODY.
  std::string out = f.substr(0, 12) + chunk + f.substr(12);
  std::string size;
  // The FORM size leaves out its own id and size field, hence the 8.
  Put32be(size, static_cast<uint32_t>(out.size() - 8));
  return Patch(out, 4, size);
}

// The IDAT of a PNG made by PngFile: where its data starts (unused where a
// fuzzing build skips the checksum cases).
[[maybe_unused]] size_t IdatData(const std::string& png) { return png.find("IDAT") + 4; }

// One table entry: the name goes into the failure trace and the file holds the complete bytes to
// decode.
struct Bad {
  const char* name;
  std::string file;
  // Compared as a prefix of the error, so an entry may stop where the rest of the text varies, as
  // after "PNG data ends in row ".
  const char* message;
};

// Each entry should have just one fault that the decoder can reach first, or its message would
// depend on the order of the decoder's checks.
std::vector<Bad> BadPictures() {
  const Sprite tall16 = Pattern(8, 200, 16);
  const Sprite small = Pattern(8, 6, 16);
  // Only 4 pixels wide, so that a single short run passes the row's end: C5h is a PCX run of 5,
  // and FBh a ByteRun1 run of 6.
  const Sprite wide = Pattern(4, 2, 16);
  const std::string pcx = PcxFile(small);
  const std::string bmp = BmpFile(small);
  const std::string png = PngFile(small);
  const std::string gif = GifFile(small);
  const std::string pbm = IffFile(small);
  // Skips the chunk's id and size to reach its data: the width is at +0, the height at +2 and the
  // number of planes at +8.
  const size_t bmhd = pbm.find("BMHD") + 8;
  Sprite many = Pattern(300, 2, 256);  // 300 distinct colours
  for (uint32_t x = 256; x < 300; ++x) many.palette.push_back({1, 2, static_cast<uint8_t>(x)});
  for (uint32_t x = 0; x < 300; ++x) many.pixels[x] = many.pixels[300 + x] = 0;
  std::string many_png = "";
  {
    // True colour written directly: every pixel of the first row its own colour.
    std::string raw;
    for (int y = 0; y < 2; ++y) {
      // Filter type 0, so the bytes that follow are the colours as they are.
      raw += '\0';
      // x is split over red and green, as one byte cannot tell 300 values apart: 43 gives 2B 00 07
      // and 299 gives 2B 01 07. The second row repeats the first, which keeps the total at 300.
      // The braces make a string of exactly three bytes, zeros included.
      for (uint32_t x = 0; x < 300; ++x) raw += std::string{static_cast<char>(x & 0xFF), static_cast<char>(x >> 8), '\7'};
    }
    many_png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32be(ihdr, 300);
    Put32be(ihdr, 2);
    // Colour type 2, true colour, so no palette chunk is needed.
    ihdr += std::string("\x08\x02\0\0\0", 5);
    PngChunk(many_png, "IHDR", ihdr);
    PngChunk(many_png, "IDAT", Zlib(raw));
    PngChunk(many_png, "IEND", "");
  }
  Sprite beyond = Pattern(8, 2, 8);  // 8 colours used, palette cut to 4
  // The second pixel uses index 3 while the palette holds only indices 0 and 1.
  Sprite gif_beyond{2, 1, Pattern(1, 1, 2).palette, {1, 3}};
  Sprite ilbm_beyond = Pattern(8, 2, 8);
  // Only the palette shrinks; the pixels still run from 0 to 7. The first row counts up from 0, so
  // its fifth pixel, with index 4, is the first one out of range.
  ilbm_beyond.palette.resize(4);
  // Rows and pixels in messages count from 1. A cut at 14 + 40 + 1024 + 16 * 8 + 3 leaves a BMP's
  // headers, its palette, 16 rows of 8 bytes and 3 bytes more, so row 17 is the one that ends
  // early. PCX stores its first and last coordinates, both inclusive: first 1 and last 0 give
  // width 0, and a last of 65535 gives 65536 pixels.
  return {
      {"pcx truncated", PcxFile(tall16, {.depth = 1, .planes = 4, .rle = false}).substr(0, 128 + 16 * 4 + 2),
       "PCX data ends in row 17 of 200"},
      {"pcx no palette marker", pcx.substr(0, pcx.size() - 1),
       "PCX has no 256-colour palette (no 0Ch marker before the last 768 bytes)"},
      {"pcx run overruns its row", PcxFile(wide).replace(128, 2, "\xc5\x01"), "PCX run overruns row 1"},
      {"pcx width 0", Patch(pcx, 4, Le16(1) + Le16(0) + Le16(0)), "PCX has width 0"},
      {"pcx height 0", Patch(pcx, 6, Le16(3) + Le16(0) + Le16(2)), "PCX has height 0"},
      {"pcx beyond 2^28 pixels", Patch(pcx, 8, Le16(65535) + Le16(65535)), "PCX is 65536 x 65536 pixels, more than 2^28"},
      {"pcx short plane lines", Patch(pcx, 66, Le16(3)), "PCX has 3 bytes per plane line, too few for 8 pixels"},
      {"pcx true colour", Patch(pcx, 65, "\x03"), "PCX with 3 planes of 8 bits is true colour, not indexed"},
      {"pcx header cut", pcx.substr(0, 100), "PCX header is cut short"},
      // A header claiming more than the file can hold is refused before the
      // pixels are allocated.
      {"pcx beyond what its data holds", Patch(Patch(pcx, 8, Le16(9999) + Le16(9999)), 66, Le16(10000)),
       "PCX is 10000 x 10000 pixels, more than its "},
      {"bmp beyond what its data holds", Patch(bmp, 18, Le32(10000) + Le32(10000)), "BMP data ends in row 1 of 10000"},
      {"png beyond what its data holds", PngHeaderOnly(10000, 10000, true), "PNG is 10000 x 10000 pixels, more than its "},
      {"pbm beyond what its data holds", Patch(pbm, bmhd, Be16(10000) + Be16(10000)),
       "PBM is 10000 x 10000 pixels, more than its "},
      {"ilbm beyond what its data holds",
       Patch(IffFile(small, {.ilbm = true, .planes = 4}), bmhd, Be16(10000) + Be16(10000)),
       "ILBM is 10000 x 10000 pixels, more than its "},
      {"bmp truncated", BmpFile(tall16).substr(0, 14 + 40 + 1024 + 16 * 8 + 3), "BMP data ends in row 17 of 200"},
      {"bmp RLE truncated", BmpFile(small, {.compression = 1}).substr(0, 14 + 40 + 1024 + 4),
       "BMP data ends in row 1 of 6"},
      {"bmp RLE run overruns its row", Patch(BmpFile(wide, {.compression = 1}), 14 + 40 + 1024, "\x05\x01"),
       "BMP run overruns row 1"},
      {"bmp RLE jump out of the picture", Patch(BmpFile(wide, {.compression = 1}), 14 + 40 + 1024, std::string("\0\2\5\0", 4)),
       "BMP jump leaves the picture in row 1"},
      {"bmp index beyond the palette", BmpFile(beyond, {.colours_used = 4}),
       "BMP pixel 5 in row 1 uses colour 4, the palette has 4"},
      {"bmp width 0", Patch(bmp, 18, Le32(0)), "BMP has width 0"},
      {"bmp height 0", Patch(bmp, 22, Le32(0)), "BMP has height 0"},
      {"bmp beyond 2^28 pixels", Patch(bmp, 18, Le32(20000) + Le32(20000)), "BMP is 20000 x 20000 pixels, more than 2^28"},
      {"bmp true colour", Patch(bmp, 28, Le16(24)), "BMP with 24 bits per pixel is not indexed"},
      {"bmp RLE4 on 8 bits", Patch(bmp, 30, Le32(2)), "BMP compression 2 is not supported for 8-bit pictures"},
      {"bmp RLE top down", BmpFile(small, {.compression = 1}).replace(22, 4, Le32(static_cast<uint32_t>(-6))),
       "BMP with RLE coding cannot be stored top down"},
      {"bmp palette cut", bmp.substr(0, 14 + 40 + 100), "BMP palette is cut short"},
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // a fuzzing build skips checksums
      {"png wrong header CRC", Patch(png, png.find("PLTE") - 8, "\x7f"), "PNG is damaged in its header: "},
      {"png wrong data CRC", Patch(png, png.find("IEND") - 8, "\x7f"), "PNG is damaged after its pixels: "},
      {"png damaged data", Patch(png, IdatData(png) + 12, "\x7f"), "PNG is damaged in row 6 of 6: "},
#endif
      {"png without end", png.substr(0, png.size() - 12), "PNG data ends after its pixels"},
      {"png truncated", PngFile(tall16, {.idat_bytes = 100}).substr(0, 600), "PNG data ends in row "},
      // libspng reads a small data chunk whole before it gives a row.
      {"png with its one data chunk cut", png.substr(0, IdatData(png) + 20), "PNG data ends in its first data chunk"},
      {"png index beyond the palette", PngFile(ilbm_beyond), "PNG pixel 5 in row 1 uses colour 4, the palette has 4"},
      {"png width 0", PngHeaderOnly(0, 5), "PNG is damaged in its header: "},
      {"png beyond 2^28 pixels", PngHeaderOnly(20000, 20000), "PNG is 20000 x 20000 pixels, more than 2^28"},
      {"png too many colours", many_png, "PNG has 300 colours, more than the 256 a palette holds"},
      {"gif truncated", GifFile(tall16).substr(0, gif.find(',') + 40), "GIF data ends in row "},
      {"gif index beyond the palette", GifFile(gif_beyond), "GIF pixel 2 in row 1 uses colour 3, the palette has 2"},
      {"gif width 0", Patch(gif, 6, Le16(0)), "GIF has width 0"},
      {"gif beyond 2^28 pixels", Patch(gif, 6, Le16(65535) + Le16(65535)), "GIF is 65535 x 65535 pixels, more than 2^28"},
      {"gif no image", gif.substr(0, 13 + 48) + ";", "GIF has no image"},
      {"pbm truncated", IffFile(Pattern(8, 200, 16), {.byterun = false}).substr(0, 48 + 16 * 8 + 3 + 56),
       "PBM data ends in row 17 of 200"},
      {"pbm run overruns its row", IffFile(Pattern(4, 2, 16)).replace(IffFile(Pattern(4, 2, 16)).find("BODY") + 8, 2, "\xfb\x01"),
       "PBM run overruns row 1"},
      {"ilbm index beyond the palette", IffFile(ilbm_beyond, {.ilbm = true, .planes = 3}),
       "ILBM pixel 5 in row 1 uses colour 4, the palette has 4"},
      {"pbm width 0", Patch(pbm, bmhd, Be16(0)), "PBM has width 0"},
      {"pbm beyond 2^28 pixels", Patch(pbm, bmhd, Be16(65535) + Be16(65535)), "PBM is 65535 x 65535 pixels, more than 2^28"},
      {"pbm planes not 8", Patch(pbm, bmhd + 8, "\x04"), "PBM with 4 bit planes is not supported"},
      {"ilbm 24 planes", Patch(IffFile(small, {.ilbm = true, .planes = 4}), bmhd + 8, "\x18"),
       "true-colour ILBM (24 planes) is not indexed"},
      {"ilbm 24 planes without a palette", [&] {
         // Kept in a variable because the second patch has to search the already patched file for
         // its offset.
         const std::string f = Patch(IffFile(small, {.ilbm = true, .planes = 4}), bmhd + 8, "\x18");
         // Renaming a chunk with an id of equal length hides it and leaves all sizes and offsets
         // valid. The plane count must still decide the message, not the lack of a palette.
         return Patch(f, f.find("CMAP"), "XMAP");
       }(), "true-colour ILBM (24 planes) is not indexed"},
      {"ilbm 12 planes", Patch(IffFile(small, {.ilbm = true, .planes = 4}), bmhd + 8, "\x0c"),
       "ILBM with 12 bit planes is not supported"},
      {"ilbm HAM", WithIffChunk(IffFile(Pattern(8, 6, 16), {.ilbm = true, .planes = 6}), IffChunk("CAMG", std::string("\0\0\x08\0", 4))),
       "HAM ILBM is not supported"},
      {"pbm no CMAP", Patch(pbm, pbm.find("CMAP"), "XMAP"), "PBM has no CMAP palette"},
      {"pbm no BODY", Patch(pbm, pbm.find("BODY"), "XODY"), "PBM has no BODY"},
      {"pbm no BMHD", Patch(pbm, pbm.find("BMHD"), "XMHD"), "PBM has no BMHD header"},
  };
}

TEST(PictureCorrupt, EveryBrokenPictureIsRefusedWithItsReason) {
  for (const Bad& c : BadPictures()) {
    SCOPED_TRACE(c.name);
    picture::MemorySource source(c.file);
    const Decoded d = picture::Decode(source);
    // Ends the whole test at the first file that is not refused; the checks below let the loop go
    // on.
    ASSERT_EQ(d.status, Decoded::kBad) << "decoded as " << static_cast<int>(d.status);
    // Messages of libspng's own end with its reason: the fixed part must lead.
    EXPECT_EQ(d.error.substr(0, std::string(c.message).size()), c.message) << d.error;
    // A refusal must not hand back rows decoded before the fault was met.
    EXPECT_TRUE(d.picture.pixels.empty());
    // Zero marks a fault in the file's content; a failed read carries its errno value here
    // instead.
    EXPECT_EQ(d.error_number, 0);
  }
}

TEST(PictureCorrupt, UnknownBmpHeaderIsRawByContentAndRefusedByName) {
  std::string f = BmpFile(Pattern(4, 2, 16));
  // The info header's size follows the 14-byte file header, and 2 is too small for any known
  // header.
  f.replace(14, 4, Le32(2));
  picture::MemorySource source(f);
  EXPECT_EQ(picture::Decode(source).status, Decoded::kRaw);
  // With the format named, recognition no longer falls back to raw, so the same bytes give an
  // error that says why.
  const Decoded d = picture::DecodeAs(source, picture::Format::kBmp);
  EXPECT_EQ(d.status, Decoded::kBad);
  EXPECT_EQ(d.error, "BMP info header of 2 bytes is not supported");
}

// A file whose reads from `from` on fail (-1 with `error`) or find its end
// (`error` 0), as a file cut or unreadable after its header was checked.
class FailingSource : public picture::Source {
 public:
  // Keeps a reference to the bytes, so the string must outlive the source; a temporary would
  // dangle.
  FailingSource(const std::string& bytes, uint64_t from, int error) : bytes_(bytes), from_(from), error_(error) {}
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    // A read that crosses the limit fails as a whole, with no short count for the bytes before it.
    // One that ends exactly at the limit succeeds.
    if (pos + count > from_) {
      if (error_ == 0) return 0;
      // errno belongs to the calling thread, so it must be set here, in the thread that reads.
      errno = error_;
      return -1;
    }
    // A fresh source for each call, and members that are never written after construction, leave
    // concurrent readers no changing state to share.
    return picture::MemorySource(bytes_).ReadAt(pos, out, count);
  }
  // Reports the full size even though reads stop earlier, so the size agrees with the header and
  // the fault shows only when rows are read.
  uint64_t Size() const override { return bytes_.size(); }

 private:
  const std::string& bytes_;
  uint64_t from_;
  int error_;
};

// The rows of a large picture are read by several threads; what is reported
// is the first row in the file's order that failed, as one reader meets it.
TEST(PictureCorrupt, ARowThatCannotBeReadIsTheFirstThatFailed) {
  // A width of 2048 is a multiple of 4, so rows carry no padding and row n, counted from 0, starts
  // at data + n * 2048.
  const std::string bmp = BmpFile(Pattern(2048, 1200, 256));
  const uint64_t data = 14 + 40 + 1024, row = 2048;
  const struct {
    uint64_t from;
    // Both what the source fails with and the error_number expected back; 0 stands for the end of
    // the file.
    int error;
    const char* message;
  } cases[] = {
      {data + 700 * row + 5, 0, "BMP data ends in row 701 of 1200"},
      {data + 30 * row, 0, "BMP data ends in row 31 of 1200"},
      {data + 900 * row + 1, EIO, std::strerror(EIO)},
  };
  // With the limit 5 bytes into row index 700, rows 1 to 700 read whole and 701 is reported. With
  // it exactly at the start of index 30, the read of row 30 still ends on the limit and passes, so
  // 31 is the first to fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    FailingSource source(bmp, c.from, c.error);
    const Decoded d = picture::Decode(source);
    ASSERT_EQ(d.status, Decoded::kBad);
    // Compared whole, so a later row reported by a faster thread would fail here. A read error
    // gives the system's text, without a row.
    EXPECT_EQ(d.error, c.message);
    EXPECT_EQ(d.error_number, c.error);
  }
}

}  // namespace
}  // namespace terevox::testing_support
