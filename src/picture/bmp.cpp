// BMP: 1-, 4- and 8-bit indexed pictures, uncompressed or RLE8/RLE4, bottom
// up or top down, with the BITMAPINFOHEADER family or an OS/2 core header;
// when asked to keep true colour, uncompressed 16-bit (5-5-5), 24- and
// 32-bit pictures as their colours.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/threads.h"
#include "picture/decoder.h"

namespace terevox::picture::detail {

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;

struct Layout {
  int64_t width = 0;
  int64_t height = 0;  // negative: top row first
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  int palette_entry = 4;  // bytes per palette entry: BGR0, or BGR for OS/2 1.x
  uint32_t header_size = 0;
};

constexpr uint32_t kInfoSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};

// Reads in two steps, because the size of the info header is known only from its first four bytes.
// The first 18 bytes are the 14-byte file header and that size; then come the remaining fields, up
// to byte 40 of the info header. Longer headers are not read further, and DecodeBmp seeks past
// them.
Layout ReadLayout(Reader& in, uint32_t& pixel_offset) {
  uint8_t h[14 + 40] = {};
  if (!in.Bytes(h, 18)) Fail("BMP header is cut short");
  pixel_offset = Le32(h + 10);
  Layout l;
  l.header_size = Le32(h + 14);
  if (!IsBmpInfoSize(l.header_size)) Fail("BMP info header of %u bytes is not supported", l.header_size);
  const size_t fields = l.header_size < 40 ? l.header_size : 40;
  if (!in.Bytes(h + 18, fields - 4)) Fail("BMP header is cut short");
  if (l.header_size == 12) {  // OS/2 1.x: 16-bit sizes, BGR palette entries
    l.width = Le16(h + 18);
    l.height = Le16(h + 20);
    l.bits = Le16(h + 24);
    l.palette_entry = 3;
  } else {
    // The cast to int32_t keeps the sign, since a negative height marks a picture stored top row
    // first.
    l.width = static_cast<int32_t>(Le32(h + 18));
    l.height = static_cast<int32_t>(Le32(h + 22));
    l.bits = Le16(h + 28);
    // Each field is taken only if the header reaches its end: compression fills header bytes 16 to
    // 19, the colour count 32 to 35. A 16-byte header keeps the defaults, uncompressed with a full
    // palette.
    if (l.header_size >= 20) l.compression = Le32(h + 30);
    if (l.header_size >= 36) l.colours_used = Le32(h + 46);
  }
  return l;
}

class Rows {
 public:
  Rows(Picture& picture, bool bottom_up) : picture_(picture), bottom_up_(bottom_up) {}
  // Where row `y` in file order begins in the pixels (or colours).
  size_t First(uint32_t y) const {
    const uint32_t row = bottom_up_ ? picture_.height - 1 - y : y;
    return static_cast<size_t>(row) * picture_.width;
  }
  uint8_t* Row(uint32_t y) { return picture_.pixels.data() + First(y); }

 private:
  Picture& picture_;
  bool bottom_up_;
};

// The bytes of a row stored as it is: whole 32-bit words.
size_t Stride(const Picture& picture) { return ((static_cast<size_t>(picture.width) * picture.bits + 31) / 32) * 4; }

// 8-bit rows are their indices: each read straight into place, the rows
// shared among threads so that the copies and their page faults run at once
// (with the store's pages taken the same way, a 4096 x 4096 picture decoded
// in 9.9 ms instead of 12.5 on a busy machine). A failure is that of the
// first row that failed, as one thread reading in order meets it.
void ReadIndexRows(Source& source, uint64_t first, Picture& picture, const Rows& rows) {
  const size_t stride = Stride(picture);
  const uint32_t height = picture.height;
  const int shares = Shares(static_cast<uint64_t>(height) * picture.width);
  std::vector<Failure> failures(static_cast<size_t>(shares));
  std::vector<uint32_t> failed_row(static_cast<size_t>(shares), height);
  RunShares(shares, [&](int k) {
    const auto from = static_cast<uint32_t>(uint64_t{height} * static_cast<uint64_t>(k) / static_cast<uint64_t>(shares));
    const auto to = static_cast<uint32_t>(uint64_t{height} * static_cast<uint64_t>(k + 1) / static_cast<uint64_t>(shares));
    for (uint32_t y = from; y < to; ++y) {
      uint8_t* out = picture.pixels.data() + rows.First(y);
      uint64_t pos = first + uint64_t{y} * stride;
      // The row's padding must be there too, as for the other depths.
      if (pos + stride > source.Size()) {
        failures[static_cast<size_t>(k)] = {"", 0};
        failed_row[static_cast<size_t>(k)] = y;
        return;
      }
      for (size_t left = picture.width; left > 0;) {
        const ssize_t got = source.ReadAt(pos, out, left);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          const int error = got < 0 ? errno : 0;
          failures[static_cast<size_t>(k)] = {error != 0 ? std::strerror(error) : "", error};
          failed_row[static_cast<size_t>(k)] = y;
          return;
        }
        pos += static_cast<uint64_t>(got);
        out += got;
        left -= static_cast<size_t>(got);
      }
    }
  });
  const auto worst = std::min_element(failed_row.begin(), failed_row.end());
  if (*worst == height) return;
  const Failure& f = failures[static_cast<size_t>(worst - failed_row.begin())];
  if (f.error_number != 0) throw f;
  Fail("BMP data ends in row %u of %u", *worst + 1, height);
}

void ReadUncompressed(Reader& in, Picture& picture, Rows& rows) {
  const int bits = picture.bits;
  const size_t stride = Stride(picture);
  std::vector<uint8_t> line(stride);
  const unsigned mask = (1u << bits) - 1;
  for (uint32_t y = 0; y < picture.height; ++y) {
    if (!in.Bytes(line.data(), stride)) Fail("BMP data ends in row %u of %u", y + 1, picture.height);
    uint8_t* out = rows.Row(y);
    for (uint32_t x = 0; x < picture.width; ++x) {
      const size_t bit = static_cast<size_t>(x) * bits;
      out[x] = static_cast<uint8_t>((line[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
  }
}

// 5 bits of a 16-bit pixel as 8, 31 becoming 255.
uint8_t Widen5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

// 16, 24 or 32 bits a pixel, blue first; the fourth byte plays no part.
void ReadDirect(Reader& in, Picture& picture, const Rows& rows) {
  const size_t stride = Stride(picture);
  const size_t bytes = static_cast<size_t>(picture.bits) / 8;
  std::vector<uint8_t> line(stride);
  for (uint32_t y = 0; y < picture.height; ++y) {
    if (!in.Bytes(line.data(), stride)) Fail("BMP data ends in row %u of %u", y + 1, picture.height);
    Colour* out = picture.colours.data() + rows.First(y);
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = line.data() + x * bytes;
      if (bytes == 2) {
        const unsigned v = Le16(p);
        out[x] = {Widen5(v >> 10 & 31), Widen5(v >> 5 & 31), Widen5(v & 31)};
      } else {
        out[x] = {p[2], p[1], p[0]};
      }
    }
  }
}

// RLE8 and RLE4: runs and escapes; pixels a jump passes over stay 0. A run
// may reach into the row's padding up to its whole 32-bit words (as
// ImageMagick writes them); the pixels there are dropped.
void ReadRle(Reader& in, Picture& picture, Rows& rows) {
  const bool nibbles = picture.bits == 4;
  const uint32_t width = picture.width;
  const uint32_t height = picture.height;
  const auto padded = static_cast<uint32_t>(Stride(picture) * 8 / static_cast<size_t>(picture.bits));
  uint32_t x = 0;
  uint32_t y = 0;
  auto next = [&](uint8_t& out) {
    if (!in.Byte(out)) Fail("BMP data ends in row %u of %u", y + 1, height);
  };
  auto room = [&](uint32_t count) {
    if (y >= height || count > padded - x) Fail("BMP run overruns row %u", y + 1);
  };
  auto put = [&](uint32_t i, uint8_t v) {
    if (x + i < width) rows.Row(y)[x + i] = v;
  };
  while (y < height) {
    uint8_t count;
    uint8_t value;
    next(count);
    next(value);
    if (count > 0) {
      room(count);
      for (uint32_t i = 0; i < count; ++i)
        put(i, nibbles ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
      x += count;
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // jump right and up
      uint8_t dx;
      uint8_t dy;
      next(dx);
      next(dy);
      if (uint64_t{x} + dx > width || dy > height - y) Fail("BMP jump leaves the picture in row %u", y + 1);
      x += dx;
      y += dy;
    } else {  // literal pixels, padded to an even number of bytes
      room(value);
      const uint32_t bytes = nibbles ? (value + 1u) / 2 : value;
      uint8_t b = 0;
      for (uint32_t i = 0; i < value; ++i) {
        if (!nibbles) {
          next(b);
          put(i, b);
        } else if (i % 2 == 0) {
          next(b);
          put(i, static_cast<uint8_t>(b >> 4));
        } else {
          put(i, b & 15);
        }
      }
      if (bytes % 2 == 1) next(b);
      x += value;
    }
  }
}

}  // namespace

bool IsBmpInfoSize(uint32_t size) {
  return std::find(std::begin(kInfoSizes), std::end(kInfoSizes), size) != std::end(kInfoSizes);
}

void DecodeBmp(Source& source, Picture& picture, const Rules& rules) {
  Reader in(source);
  uint32_t pixel_offset = 0;
  const Layout l = ReadLayout(in, pixel_offset);
  const bool direct = rules.KeepsTrueColour() && (l.bits == 16 || l.bits == 24 || l.bits == 32);
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && !direct) Fail("BMP with %d bits per pixel is not indexed", l.bits);
  if (l.compression != kRgb && !(l.compression == kRle8 && l.bits == 8) && !(l.compression == kRle4 && l.bits == 4))
    Fail("BMP compression %u is not supported for %d-bit pictures", l.compression, l.bits);
  const bool bottom_up = l.height > 0;
  if (!bottom_up && l.compression != kRgb) Fail("BMP with RLE coding cannot be stored top down");
  picture.bits = l.bits;
  SetSize(picture, l.width, bottom_up ? l.height : -l.height, rules.max_pixels);

  // A true-colour picture's palette, if it has one, is only a hint for
  // displays of fewer colours.
  const uint32_t most = direct ? 0 : 1u << l.bits;
  const uint32_t colours = l.colours_used == 0 || l.colours_used > most ? most : l.colours_used;
  in.Seek(14 + l.header_size);
  for (uint32_t i = 0; i < colours; ++i) {
    uint8_t e[4];
    if (!in.Bytes(e, static_cast<size_t>(l.palette_entry))) Fail("BMP palette is cut short");
    picture.palette.push_back({e[2], e[1], e[0]});
  }
  // Rows stored as they are take their stride each; RLE rows may take
  // nothing at all (an end of picture leaves the rest 0).
  const uint64_t data = source.Size() > pixel_offset ? source.Size() - pixel_offset : 0;
  if (l.compression == kRgb)
    SizePixels(picture, data / Stride(picture), true, source.Size(), direct);
  else
    SizePixels(picture, kAnyRows, false, source.Size());
  in.Seek(pixel_offset);
  Rows rows(picture, bottom_up);
  if (direct) {
    ReadDirect(in, picture, rows);
  } else if (l.compression == kRgb && l.bits == 8) {
    ReadIndexRows(source, pixel_offset, picture, rows);
  } else if (l.compression == kRgb) {
    ReadUncompressed(in, picture, rows);
  } else {
    ReadRle(in, picture, rows);
  }
}

}  // namespace terevox::picture::detail
