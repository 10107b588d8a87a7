// IFF pictures: PBM (one byte per pixel, rows padded to an even length) and
// ILBM (up to 8 bit planes, each plane row a multiple of 16 pixels, an
// optional mask plane), uncompressed or ByteRun1, with a CMAP palette; when
// asked to keep true colour, ILBM of 24 planes (32 with alpha, which plays
// no part) as its colours. The chunks may come in any order.
#include <vector>

#include "picture/decoder.h"

namespace terevox::picture::detail {

namespace {

struct Chunks {
  bool have_header = false;
  uint8_t header[20] = {};
  uint64_t body = 0;
  uint64_t body_size = 0;
  bool have_body = false;
  uint32_t viewport_modes = 0;  // CAMG: the Amiga display mode
};

// The CAMG mode bit of hold-and-modify pictures, whose pixels change the
// colour of the one before rather than name one.
constexpr uint32_t kHam = 0x800;

Chunks ReadChunks(Reader& in, Picture& picture) {
  const char* name = FormatName(picture.format);
  uint8_t head[12];
  if (!in.Bytes(head, sizeof head)) Fail("%s header is cut short", name);
  const uint64_t end = std::min<uint64_t>(8 + uint64_t{Be32(head + 4)}, in.Size());
  Chunks c;
  while (in.Pos() + 8 <= end) {
    uint8_t chunk[8];
    in.Bytes(chunk, sizeof chunk);
    const uint64_t size = Be32(chunk + 4);
    const uint64_t start = in.Pos();
    const std::string_view id(reinterpret_cast<const char*>(chunk), 4);
    if (id == "BMHD") {
      if (size < 20 || !in.Bytes(c.header, 20)) Fail("%s BMHD header is cut short", name);
      c.have_header = true;
    } else if (id == "CMAP") {
      picture.palette.clear();
      for (uint64_t i = 0; i < size / 3 && i < 256; ++i) {
        uint8_t rgb[3];
        if (!in.Bytes(rgb, 3)) Fail("%s palette is cut short", name);
        picture.palette.push_back({rgb[0], rgb[1], rgb[2]});
      }
    } else if (id == "CAMG" && size >= 4) {
      uint8_t mode[4];
      if (in.Bytes(mode, 4)) c.viewport_modes = Be32(mode);
    } else if (id == "BODY") {
      c.body = start;
      c.body_size = size;
      c.have_body = true;
    }
    in.Seek(start + size + (size & 1));
  }
  if (!c.have_header) Fail("%s has no BMHD header", name);
  if (!c.have_body) Fail("%s has no BODY", name);
  return c;
}

// One row of one plane (or of a PBM picture): `count` bytes, stored as they
// are or ByteRun1 coded, which may not run past them.
class BodyReader {
 public:
  BodyReader(Reader& in, uint64_t end, bool packed, const Picture& picture)
      : in_(in), end_(end), packed_(packed), picture_(picture) {}
  void Row(uint8_t* out, size_t count, uint32_t y) {
    size_t filled = 0;
    while (filled < count) {
      if (!packed_) {
        out[filled++] = Next(y);
        continue;
      }
      const auto c = static_cast<int8_t>(Next(y));
      if (c == -128) continue;  // no operation
      // A code of 2 means 3 literal bytes follow; a code of -3 means the next byte is repeated 4
      // times.
      const size_t run = c >= 0 ? c + 1u : 1u - c;
      // Checked before anything is written, as `out` has room for `count` bytes and the next row
      // or plane starts with a code of its own.
      if (filled + run > count) Fail("%s run overruns row %u", FormatName(picture_.format), y + 1);
      if (c >= 0) {
        for (size_t i = 0; i < run; ++i) out[filled++] = Next(y);
      } else {
        const uint8_t value = Next(y);
        for (size_t i = 0; i < run; ++i) out[filled++] = value;
      }
    }
  }

 private:
  // Stops at the end of the BODY chunk as well as at the end of the file, so that bytes of a
  // following chunk are not taken for pixels.
  uint8_t Next(uint32_t y) {
    uint8_t b;
    if (in_.Pos() >= end_ || !in_.Byte(b))
      Fail("%s data ends in row %u of %u", FormatName(picture_.format), y + 1, picture_.height);
    return b;
  }
  Reader& in_;
  uint64_t end_;
  bool packed_;
  const Picture& picture_;
};

}  // namespace

void DecodeIff(Source& source, Picture& picture, const Rules& rules) {
  const char* name = FormatName(picture.format);
  Reader in(source);
  const Chunks c = ReadChunks(in, picture);
  const int planes = c.header[8];
  const int masking = c.header[9];
  const int compression = c.header[10];
  if (compression > 1) Fail("%s compression %d is not supported", name, compression);
  const bool chunky = picture.format == Format::kPbm;
  // Without a palette: 24 planes of red, green and blue (32 with alpha).
  const bool direct = !chunky && (planes == 24 || planes == 32);
  if (direct && !rules.KeepsTrueColour()) Fail("true-colour %s (%d planes) is not indexed", name, planes);
  if (!direct && (chunky ? planes != 8 : planes < 1 || planes > 8))
    Fail("%s with %d bit planes is not supported", name, planes);
  if (!chunky && (c.viewport_modes & kHam) != 0) Fail("HAM %s is not supported", name);
  if (direct) picture.palette.clear();
  if (!direct && picture.palette.empty()) Fail("%s has no CMAP palette", name);
  picture.bits = planes;
  SetSize(picture, Be16(c.header), Be16(c.header + 2), rules.max_pixels);
  const uint32_t width = picture.width;
  const size_t row_bytes = width + (width & 1);
  const size_t plane_bytes = (width + 15) / 16 * 2;
  const int stored_planes = planes + (masking == 1 ? 1 : 0);  // the mask plane is read and dropped
  // Each plane's row is coded on its own; a run of two bytes gives at most 128.
  const bool packed = compression == 1;
  const auto least = [packed](uint64_t bytes) { return packed ? 2 * ((bytes + 127) / 128) : bytes; };
  const uint64_t least_row = chunky ? least(row_bytes) : stored_planes * least(plane_bytes);
  const uint64_t data = std::min(c.body_size, source.Size() > c.body ? source.Size() - c.body : 0);
  SizePixels(picture, data / least_row, !packed, source.Size(), direct);

  in.Seek(c.body);
  BodyReader body(in, c.body + c.body_size, packed, picture);
  if (chunky) {
    std::vector<uint8_t> row(row_bytes);
    for (uint32_t y = 0; y < picture.height; ++y) {
      body.Row(row.data(), row.size(), y);
      std::copy(row.begin(), row.begin() + width, picture.pixels.begin() + static_cast<size_t>(y) * width);
    }
    return;
  }
  std::vector<uint8_t> rows(plane_bytes * static_cast<size_t>(stored_planes));
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (int p = 0; p < stored_planes; ++p) body.Row(rows.data() + plane_bytes * p, plane_bytes, y);
    const size_t first = static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t value = 0;
      for (int p = 0; p < planes; ++p) value |= ((rows[plane_bytes * p + x / 8] >> (7 - x % 8)) & 1u) << p;
      if (direct)
        picture.colours[first + x] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                      static_cast<uint8_t>(value >> 16)};
      else
        picture.pixels[first + x] = static_cast<uint8_t>(value);
    }
  }
}

}  // namespace terevox::picture::detail
