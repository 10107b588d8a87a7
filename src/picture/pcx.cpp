// PCX: 8-bit single plane with the 256-colour palette behind the 0Ch marker
// at the end of the file, and 1- to 4-bit pictures in one to four planes
// with the 16-colour header palette; when asked to keep true colour, three
// or four planes of 8 bits (red, green, blue and one that plays no part) as
// their colours. Rows are RLE coded (or, rarely, not).
#include <vector>

#include "picture/decoder.h"

namespace terevox::picture::detail {

namespace {

// The colours a PCX without palette information shows: EGA's sixteen.
constexpr Colour kEgaColours[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170}, {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255}, {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

constexpr int kHeaderBytes = 128;
constexpr int kPaletteBytes = 769;  // the marker and 256 x RGB

void ReadPalette(Source& source, Picture& picture, const uint8_t* header) {
  const int bits = picture.bits;
  const size_t colours = size_t{1} << bits;
  if (bits == 8) {
    Reader in(source);
    uint8_t tail[kPaletteBytes];
    if (source.Size() < kHeaderBytes + kPaletteBytes) Fail("PCX has no room for its 256-colour palette");
    in.Seek(source.Size() - kPaletteBytes);
    if (!in.Bytes(tail, sizeof tail)) Fail("PCX palette is cut short");
    if (tail[0] != 0x0C) Fail("PCX has no 256-colour palette (no 0Ch marker before the last 768 bytes)");
    for (size_t i = 0; i < 256; ++i) picture.palette.push_back({tail[1 + 3 * i], tail[2 + 3 * i], tail[3 + 3 * i]});
    return;
  }
  const auto zeros = [header](int count) {
    for (int i = 0; i < count; ++i)
      if (header[16 + i] != 0) return false;
    return true;
  };
  // Version 3 carries no palette; neither does a header palette of zeros,
  // nor a 1-bit one whose two colours are both black (as PIL writes it).
  if (header[1] == 3 || zeros(48) || (bits == 1 && zeros(6))) {
    if (bits == 1) {
      picture.palette = {{0, 0, 0}, {255, 255, 255}};
    } else {
      picture.palette.assign(kEgaColours, kEgaColours + colours);
    }
    return;
  }
  for (size_t i = 0; i < colours; ++i)
    picture.palette.push_back({header[16 + 3 * i], header[17 + 3 * i], header[18 + 3 * i]});
}

}  // namespace

void DecodePcx(Source& source, Picture& picture, const Rules& rules) {
  Reader in(source);
  uint8_t h[kHeaderBytes];
  if (!in.Bytes(h, sizeof h)) Fail("PCX header is cut short");
  const int depth = h[3];
  const int planes = h[65];
  const int bytes_per_line = Le16(h + 66);
  const bool rle = h[2] == 1;
  const bool direct = depth == 8 && (planes == 3 || planes == 4) && rules.KeepsTrueColour();
  if (depth == 8 && planes >= 3 && !direct) Fail("PCX with %d planes of 8 bits is true colour, not indexed", planes);
  const bool known = direct || (depth == 8 && planes == 1) || (depth == 1 && planes >= 1 && planes <= 4) ||
                     ((depth == 2 || depth == 4) && planes == 1);
  if (!known) Fail("PCX with %d plane%s of %d bits is not supported", planes, planes == 1 ? "" : "s", depth);
  picture.bits = depth * planes;
  SetSize(picture, int64_t{Le16(h + 8)} - Le16(h + 4) + 1, int64_t{Le16(h + 10)} - Le16(h + 6) + 1, rules.max_pixels);
  const uint32_t width = picture.width;
  if (bytes_per_line < (static_cast<int64_t>(width) * depth + 7) / 8)
    Fail("PCX has %d bytes per plane line, too few for %u pixels", bytes_per_line, width);
  if (!direct) ReadPalette(source, picture, h);

  // The pixel data ends where the 256-colour palette begins.
  const uint64_t end = depth == 8 && !direct ? source.Size() - kPaletteBytes : source.Size();
  const size_t line_bytes = static_cast<size_t>(planes) * bytes_per_line;
  // A run of two bytes gives at most 63.
  const uint64_t least_line = rle ? 2 * (line_bytes / 63) + (line_bytes % 63 != 0) : line_bytes;
  SizePixels(picture, (end > kHeaderBytes ? end - kHeaderBytes : 0) / least_line, !rle, source.Size(), direct);
  std::vector<uint8_t> line(line_bytes);
  in.Seek(kHeaderBytes);
  const unsigned mask = (1u << depth) - 1;
  for (uint32_t y = 0; y < picture.height; ++y) {
    size_t filled = 0;
    while (filled < line_bytes) {
      uint8_t c;
      if (in.Pos() >= end || !in.Byte(c)) Fail("PCX data ends in row %u of %u", y + 1, picture.height);
      size_t count = 1;
      if (rle && (c & 0xC0) == 0xC0) {
        count = c & 0x3F;
        if (in.Pos() >= end || !in.Byte(c)) Fail("PCX data ends in row %u of %u", y + 1, picture.height);
        if (filled + count > line_bytes) Fail("PCX run overruns row %u", y + 1);
      }
      for (; count > 0; --count) line[filled++] = c;
    }
    if (direct) {
      Colour* out = picture.colours.data() + static_cast<size_t>(y) * width;
      const uint8_t* red = line.data();
      for (uint32_t x = 0; x < width; ++x) out[x] = {red[x], red[x + bytes_per_line], red[x + 2 * bytes_per_line]};
      continue;
    }
    uint8_t* out = picture.pixels.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const size_t bit = static_cast<size_t>(x) * depth;
      unsigned value = 0;
      for (int p = 0; p < planes; ++p) {
        const uint8_t byte = line[static_cast<size_t>(p) * bytes_per_line + bit / 8];
        value |= ((byte >> (8 - depth - bit % 8)) & mask) << (p * depth);
      }
      out[x] = static_cast<uint8_t>(value);
    }
  }
}

}  // namespace terevox::picture::detail
