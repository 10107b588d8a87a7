// Tiny writers of each picture format, enough to make fixtures with known
// indices: every variant the decoders take, and a base for broken files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace terevox::testing_support {

using picture::Colour;

// An indexed picture in memory, the source for the writers below that take a Sprite: they read its
// pixels through At, look up colours in its palette and return the whole file as a string. Pattern
// and Bands fill one from a formula, and InPaletteOrder renumbers one. Pixels take one byte each
// whatever the depth of the file, so an index has to fit the bits that the file's options give it.
// The true-colour writers take no Sprite and compute each pixel with TrueColourAt.
struct Sprite {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Colour> palette;
  std::vector<uint8_t> pixels;  // top row first
  // No bounds check: an x of width or more reads from a later row. y is widened first so that the
  // product is not cut to 32 bits.
  uint8_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A width x height picture whose pixel (x, y) is (x + 3y) mod colours, with
// distinct colours.
inline Sprite Pattern(uint32_t width, uint32_t height, unsigned colours) {
  Sprite s{width, height, {}, {}};
  // The casts wrap red and blue modulo 256, but green, 255 - i, differs for each i below 256 and
  // keeps the colours distinct. Entry 40 is (24, 215, 9).
  for (unsigned i = 0; i < colours; ++i)
    s.palette.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13 + 1)});
  // With 4 colours row 0 starts 0 1 2 3 and row 1 starts 3 0 1 2, so a mix-up of neighbouring rows
  // shows.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) s.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % colours));
  return s;
}

// `s`, whose pixels index `colours`, with its palette in the order `order`
// (entry i is colours[order[i]]): each pixel keeps its colour whatever the
// order.
inline Sprite InPaletteOrder(Sprite s, const std::vector<Colour>& colours, const std::vector<int>& order) {
  s.palette.clear();
  // The inverse of `order`: where[old index] is the new one. With order {2, 0, 1} a pixel of 2
  // becomes 0, 0 becomes 1 and 1 becomes 2. An index that `order` leaves out maps to 0, so it must
  // name each index the pixels use.
  std::vector<int> where(colours.size());
  for (size_t i = 0; i < order.size(); ++i) {
    s.palette.push_back(colours[static_cast<size_t>(order[i])]);
    where[static_cast<size_t>(order[i])] = static_cast<int>(i);
  }
  for (uint8_t& p : s.pixels) p = static_cast<uint8_t>(where[p]);
  return s;
}

// Wide bands of one colour: long runs for every run-length coding.
inline Sprite Bands(uint32_t width, uint32_t height, unsigned colours) {
  // Only the size and the palette of the pattern stay; the loop below overwrites each pixel.
  Sprite s = Pattern(width, height, colours);
  // A band is 70 pixels wide, more than one PCX run can hold: at 8 bits a full band between two
  // others becomes a run of 63 and one of 7.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) s.pixels[y * width + x] = static_cast<uint8_t>((x / 70 + y) % colours);
  return s;
}

// Only the low 16 bits of v are written. Put32le relies on this order too: 12345678h gives 78 56
// 34 12.
inline void Put16le(std::string& o, unsigned v) {
  o += static_cast<char>(v & 0xFF);
  o += static_cast<char>(v >> 8 & 0xFF);
}
inline void Put32le(std::string& o, uint32_t v) {
  Put16le(o, v & 0xFFFF);
  Put16le(o, v >> 16);
}
inline void Put16be(std::string& o, unsigned v) {
  o += static_cast<char>(v >> 8 & 0xFF);
  o += static_cast<char>(v & 0xFF);
}
inline void Put32be(std::string& o, uint32_t v) {
  Put16be(o, v >> 16);
  Put16be(o, v & 0xFFFF);
}

// Packs indices of `bits` bits, most significant first, into `bytes` bytes.
inline std::string PackRow(const Sprite& s, uint32_t y, int bits, size_t bytes) {
  // Starts at zero because the indices are ORed in; whatever lies past the last pixel stays zero
  // as row padding.
  std::string row(bytes, '\0');
  for (uint32_t x = 0; x < s.width; ++x) {
    const size_t bit = static_cast<size_t>(x) * bits;
    // With 4 bits, pixel 0 is shifted by 4 into the high half and pixel 1 by 0 into the low half.
    // The depth must divide 8, since an index is written to one byte only.
    row[bit / 8] = static_cast<char>(row[bit / 8] | s.At(x, y) << (8 - bits - bit % 8));
  }
  return row;
}

// ---- PCX ----
struct PcxOptions {
  int depth = 8;       // bits per plane
  int planes = 1;
  bool rle = true;
  int extra_bytes = 0;  // padding beyond the shortest plane line
  int version = 5;
};

inline std::string PcxFile(const Sprite& s, const PcxOptions& o = {}) {
  // Bytes in one line of one plane, rounded up: 10 pixels of 1 bit need 2.
  const int bpl = static_cast<int>((s.width * o.depth + 7) / 8) + o.extra_bytes;
  std::string f;
  f += '\x0a';
  f += static_cast<char>(o.version);
  f += static_cast<char>(o.rle ? 1 : 0);
  f += static_cast<char>(o.depth);
  Put16le(f, 0);
  Put16le(f, 0);
  // The header holds the last column and row, not the size, so the picture must be at least 1 x 1.
  Put16le(f, s.width - 1);
  Put16le(f, s.height - 1);
  Put16le(f, 72);
  Put16le(f, 72);
  for (int i = 0; i < 16; ++i) {
    // The header's 16 entries carry the palette only if a pixel has at most 4 bits over all
    // planes. Otherwise, and past the palette's end, default entries keep the 48 bytes filled.
    const Colour c = o.depth * o.planes <= 4 && i < static_cast<int>(s.palette.size()) ? s.palette[i] : Colour{};
    f += static_cast<char>(c.r);
    f += static_cast<char>(c.g);
    f += static_cast<char>(c.b);
  }
  f += '\0';
  f += static_cast<char>(o.planes);
  Put16le(f, static_cast<unsigned>(bpl));
  Put16le(f, 1);
  // 70 bytes are written by now; the pixel data has to begin at byte 128.
  f.resize(128, '\0');
  for (uint32_t y = 0; y < s.height; ++y) {
    std::string line;
    for (int p = 0; p < o.planes; ++p) {
      std::string plane(static_cast<size_t>(bpl), '\0');
      for (uint32_t x = 0; x < s.width; ++x) {
        // Plane p takes the p-th group of `depth` bits, lowest first. With four planes of 1 bit,
        // index 5 sets its bit in planes 0 and 2.
        const unsigned v = (s.At(x, y) >> (p * o.depth)) & ((1u << o.depth) - 1);
        const size_t bit = static_cast<size_t>(x) * o.depth;
        plane[bit / 8] = static_cast<char>(plane[bit / 8] | v << (8 - o.depth - bit % 8));
      }
      line += plane;
    }
    if (!o.rle) {
      f += line;
      continue;
    }
    // The planes of a line are coded together, so a run may cross from one plane into the next,
    // but not into the next picture line. A run ends at 63 because the count has six bits.
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
      const auto b = static_cast<uint8_t>(line[i]);
      // A single byte of C0h or more would read as a count, so it gets a count of 1: C5 becomes C1
      // C5, a lone 07 stays 07, and three of them become C3 07.
      if (n > 1 || b >= 0xC0) f += static_cast<char>(0xC0 | n);
      f += line[i];
      i += n;
    }
  }
  // The 256-colour palette follows the pixel data as a marker byte and 768 bytes, filled up
  // however short the sprite's palette is.
  if (o.depth == 8) {
    f += '\x0c';
    for (int i = 0; i < 256; ++i) {
      const Colour c = i < static_cast<int>(s.palette.size()) ? s.palette[i] : Colour{};
      f += static_cast<char>(c.r);
      f += static_cast<char>(c.g);
      f += static_cast<char>(c.b);
    }
  }
  return f;
}

// ---- BMP ----
struct BmpOptions {
  int bits = 8;
  int compression = 0;  // 0 none, 1 RLE8, 2 RLE4
  bool top_down = false;
  bool os2 = false;  // 12-byte core header, 3-byte palette entries
  // 0 writes a full table of 2^bits entries. Another value sets the table's length, and with it
  // the pixel offset, and is stored in the 40-byte header.
  uint32_t colours_used = 0;
};

// RLE rows: the first three pixels as a literal run (when the row is long
// enough), the rest as runs of equal pixels.
inline std::string BmpRleRow(const Sprite& s, uint32_t y, bool nibbles) {
  std::string o;
  uint32_t x = 0;
  // A literal run needs three pixels or more: after a zero byte the values 0, 1 and 2 are escapes,
  // not counts.
  if (s.width >= 3) {
    o += '\0';
    o += '\3';
    if (nibbles) {
      o += static_cast<char>(s.At(0, y) << 4 | s.At(1, y));
      // Three 4-bit pixels fill two bytes, already an even number, so no padding follows here; the
      // three bytes of the 8-bit case need one.
      o += static_cast<char>(s.At(2, y) << 4);
    } else {
      for (int i = 0; i < 3; ++i) o += static_cast<char>(s.At(i, y));
      o += '\0';
    }
    x = 3;
  }
  while (x < s.width) {
    uint32_t n = 1;
    while (x + n < s.width && s.At(x + n, y) == s.At(x, y) && n < 255) ++n;
    o += static_cast<char>(n);
    // RLE4 repeats a pair of pixels, so both halves hold the same index: six pixels of 5 become 06
    // 55.
    o += static_cast<char>(nibbles ? s.At(x, y) << 4 | s.At(x, y) : s.At(x, y));
    x += n;
  }
  // No end-of-line code is added here; BmpFile adds it, as only it knows which row is the last.
  return o;
}

inline std::string BmpFile(const Sprite& s, const BmpOptions& o = {}) {
  const uint32_t colours = o.colours_used ? o.colours_used : 1u << o.bits;
  const uint32_t header = o.os2 ? 12 : 40;
  const uint32_t entry = o.os2 ? 3 : 4;
  // The pixels start after both headers and the table: 14 + 40 + 256 * 4 = 1078 for 8 bits by
  // default, 14 + 12 + 256 * 3 = 794 with the OS/2 header.
  const uint32_t offset = 14 + header + colours * entry;
  std::string pixels;
  // Rows are rounded up to whole 32-bit units: 5 pixels of 8 bits take 8 bytes. RLE rows do not
  // use this.
  const size_t stride = (s.width * o.bits + 31) / 32 * 4;
  for (uint32_t i = 0; i < s.height; ++i) {
    const uint32_t y = o.top_down ? i : s.height - 1 - i;
    if (o.compression == 0) {
      pixels += PackRow(s, y, o.bits, stride);
    } else {
      pixels += BmpRleRow(s, y, o.compression == 2);
      // 00 00 ends a row and 00 01 the bitmap. The length of 2 is given because the string would
      // otherwise end at the first zero.
      pixels += i + 1 < s.height ? std::string("\0\0", 2) : std::string("\0\1", 2);
    }
  }
  std::string f = "BM";
  Put32le(f, offset + static_cast<uint32_t>(pixels.size()));
  Put32le(f, 0);
  Put32le(f, offset);
  Put32le(f, header);
  if (o.os2) {
    Put16le(f, s.width);
    Put16le(f, s.height);
    Put16le(f, 1);
    Put16le(f, static_cast<unsigned>(o.bits));
  } else {
    Put32le(f, s.width);
    // A negative height marks rows stored from the top, and must agree with the row order chosen
    // in the loop above.
    Put32le(f, o.top_down ? static_cast<uint32_t>(-static_cast<int32_t>(s.height)) : s.height);
    Put16le(f, 1);
    Put16le(f, static_cast<unsigned>(o.bits));
    Put32le(f, static_cast<uint32_t>(o.compression));
    Put32le(f, static_cast<uint32_t>(pixels.size()));
    Put32le(f, 2835);
    Put32le(f, 2835);
    Put32le(f, o.colours_used);
    Put32le(f, 0);
  }
  for (uint32_t i = 0; i < colours; ++i) {
    const Colour c = i < s.palette.size() ? s.palette[i] : Colour{};
    f += static_cast<char>(c.b);
    f += static_cast<char>(c.g);
    f += static_cast<char>(c.r);
    if (!o.os2) f += '\0';
  }
  return f + pixels;
}

// ---- PNG (stored deflate blocks) ----
inline uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  // The bytes must be unsigned here: a sign-extended one would flip the upper 24 bits of the CRC.
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

inline void PngChunk(std::string& f, const std::string& type, const std::string& data) {
  // The length counts the data alone, while the CRC covers the type and the data.
  Put32be(f, static_cast<uint32_t>(data.size()));
  f += type + data;
  Put32be(f, Crc32(type + data));
}

inline std::string Zlib(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  // The test comes last so that empty input still gets one block, of length 0, marked as final.
  do {
    // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465, and only
    // the second carries the final flag.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z += static_cast<char>(at + n == raw.size() ? 1 : 0);
    Put16le(z, static_cast<unsigned>(n));
    Put16le(z, static_cast<unsigned>(~n & 0xFFFF));
    z += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, stored big-endian unlike the block lengths.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32be(z, b << 16 | a);
  return z;
}

// The order matters: PngFile uses the value as an index into kType, so a new kind needs an entry
// at the same place there.
enum class PngKind { kIndexed, kGrey, kRgb, kRgba };
struct PngOptions {
  PngKind kind = PngKind::kIndexed;
  // Below 8 the indices are packed as they are whatever the kind, so such depths suit only
  // kIndexed and kGrey.
  int depth = 8;
  bool interlace = false;
  size_t idat_bytes = 0;  // split the data into chunks of this size; 0: one
};

inline std::string PngFile(const Sprite& s, const PngOptions& o = {}) {
  static const int kType[] = {3, 0, 2, 6};
  const int kind = static_cast<int>(o.kind);
  auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t i = s.At(x, y);
    // Looked up for each kind, so the palette must cover every index used even in a grey picture,
    // where the index itself is the sample.
    const Colour c = s.palette[i];
    switch (o.kind) {
      case PngKind::kIndexed: case PngKind::kGrey: return std::string(1, static_cast<char>(i));
      case PngKind::kRgb: return std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
      default: return std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), '\x80'};
    }
  };
  // Adam7 passes, or the whole picture as one pass.
  struct Pass { uint32_t x0, y0, dx, dy; };
  std::vector<Pass> passes = {{0, 0, 1, 1}};
  if (o.interlace) passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string raw;
  for (const Pass& p : passes) {
    // A pass without pixels adds nothing, not even filter bytes: a picture 4 wide has no second
    // pass, which starts at column 4.
    if (p.x0 >= s.width || p.y0 >= s.height) continue;
    for (uint32_t y = p.y0; y < s.height; y += p.dy) {
      raw += '\0';  // filter: none
      if (o.depth < 8) {
        // The pass's pixels in a row, rounded up, then packed into bytes. At width 10 the pass
        // with x0 = 2 and dx = 4 has (10 - 2 + 3) / 4 = 2 pixels, columns 2 and 6.
        std::string row((((s.width - p.x0 + p.dx - 1) / p.dx) * o.depth + 7) / 8, '\0');
        size_t k = 0;
        // x steps through the picture while k counts the pixels of this pass, which are packed
        // without gaps.
        for (uint32_t x = p.x0; x < s.width; x += p.dx, ++k) {
          const size_t bit = k * o.depth;
          row[bit / 8] = static_cast<char>(row[bit / 8] | s.At(x, y) << (8 - o.depth - bit % 8));
        }
        raw += row;
      } else {
        for (uint32_t x = p.x0; x < s.width; x += p.dx) raw += pixel(x, y);
      }
    }
  }
  std::string f = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32be(ihdr, s.width);
  Put32be(ihdr, s.height);
  ihdr += static_cast<char>(o.depth);
  ihdr += static_cast<char>(kType[kind]);
  ihdr += std::string("\0\0", 2);
  ihdr += static_cast<char>(o.interlace ? 1 : 0);
  PngChunk(f, "IHDR", ihdr);
  if (o.kind == PngKind::kIndexed) {
    std::string plte;
    for (const Colour& c : s.palette) plte += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    PngChunk(f, "PLTE", plte);
  }
  const std::string z = Zlib(raw);
  const size_t part = o.idat_bytes ? o.idat_bytes : z.size();
  // The cut may fall anywhere, even inside the zlib header, since a reader joins the IDAT data. z
  // is not empty even without pixels, so the step is above 0.
  for (size_t at = 0; at < z.size(); at += part) PngChunk(f, "IDAT", z.substr(at, part));
  PngChunk(f, "IEND", "");
  return f;
}

// ---- true colour: a colour of its own for every pixel, no palette ----
inline uint32_t TrueColourAt(uint32_t x, uint32_t y) { return (x * 0x010307u + y * 0x0B0D00u) & 0xFFFFFFu; }

// 24 bits per pixel (or 32, the fourth byte 0FFh; or 16, 5 bits of each
// colour), bottom row first, rows padded to 4 bytes.
inline std::string BmpTrueColourFile(uint32_t width, uint32_t height, int bits = 24) {
  std::string pixels;
  for (uint32_t i = 0; i < height; ++i) {
    const uint32_t y = height - 1 - i;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = TrueColourAt(x, y);
      if (bits == 16) {
        // Keeps the top five bits of each colour: FF8040h gives 31, 16 and 8, packed as 7E08h.
        Put16le(pixels, (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
        continue;
      }
      pixels += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16)};
      if (bits == 32) pixels += '\xff';
    }
    // Rounding the whole string pads just this row, because the rows before it already end on a
    // multiple of 4: three 24-bit pixels grow from 9 bytes to 12.
    pixels.resize((pixels.size() + 3) / 4 * 4, '\0');
  }
  std::string f = "BM";
  Put32le(f, 54 + static_cast<uint32_t>(pixels.size()));
  Put32le(f, 0);
  Put32le(f, 54);
  Put32le(f, 40);
  Put32le(f, width);
  Put32le(f, height);
  Put16le(f, 1);
  Put16le(f, static_cast<unsigned>(bits));
  for (uint32_t v : {0u, static_cast<uint32_t>(pixels.size()), 2835u, 2835u, 0u, 0u}) Put32le(f, v);
  return f + pixels;
}

// PCX of three 8-bit planes (red, green, blue) a line, stored as they are.
inline std::string PcxTrueColourFile(uint32_t width, uint32_t height) {
  std::string f = "\x0a\x05";
  // Appended by itself, since a zero inside the literal above would end the string there. It marks
  // the data as not run-length coded.
  f += '\0';
  f += '\x08';
  for (unsigned v : {0u, 0u, width - 1, height - 1, 72u, 72u}) Put16le(f, v);
  // Zeros up to byte 65, where the number of planes belongs.
  f.resize(65, '\0');
  f += '\x03';
  Put16le(f, width);
  f.resize(128, '\0');
  for (uint32_t y = 0; y < height; ++y)
    for (int shift : {16, 8, 0})
      for (uint32_t x = 0; x < width; ++x) f += static_cast<char>(TrueColourAt(x, y) >> shift & 0xFF);
  return f;
}

// 8-bit RGB.
inline std::string PngTrueColourFile(uint32_t width, uint32_t height) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = TrueColourAt(x, y);
      raw += {static_cast<char>(c >> 16), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c & 0xFF)};
    }
  }
  std::string f = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32be(ihdr, width);
  Put32be(ihdr, height);
  ihdr += std::string("\x08\x02\0\0\0", 5);
  PngChunk(f, "IHDR", ihdr);
  PngChunk(f, "IDAT", Zlib(raw));
  PngChunk(f, "IEND", "");
  return f;
}

// ---- GIF (LZW with a clear code before the code width would grow) ----
struct GifOptions {
  bool local_palette = false;
  bool interlace = false;
  uint32_t left = 0, top = 0;        // frame position on the screen
  uint32_t screen_w = 0, screen_h = 0;  // 0: the sprite's size
  unsigned background = 0;
  bool extension = true;  // a graphic control extension before the frame
};

inline std::string GifPalette(const Sprite& s, int& bits) {
  // Smallest table of 2^bits entries that holds the palette, at least 2: five colours give 3 bits
  // and 8 entries, the last three default ones. The caller needs `bits` for the header fields and
  // for GifLzw.
  bits = 1;
  while ((1u << bits) < s.palette.size()) ++bits;
  std::string t;
  for (unsigned i = 0; i < 1u << bits; ++i) {
    const Colour c = i < s.palette.size() ? s.palette[i] : Colour{};
    t += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  return t;
}

inline std::string GifLzw(const std::vector<uint8_t>& indices, int bits) {
  // GIF allows no code size below 2, even for two colours.
  const int min_code = bits < 2 ? 2 : bits;
  const unsigned clear = 1u << min_code;
  // Codes keep this one width throughout, which holds only because of the clear codes sent in the
  // loop below.
  const int width = min_code + 1;
  std::string out;
  uint32_t acc = 0;
  int have = 0;
  auto emit = [&](unsigned code) {
    // Codes are packed from the lowest bit up, and whole bytes leave at once, so at most 7 bits
    // wait between calls.
    acc |= code << have;
    have += width;
    while (have >= 8) {
      out += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      have -= 8;
    }
  };
  unsigned since_clear = 0;
  emit(clear);
  for (uint8_t i : indices) {
    // A decoder adds a table entry for each code but the first after a clear, and widens its codes
    // when the table fills. Clearing after clear - 2 pixels comes before that: 2-bit indices have
    // clear code 4 and 3-bit codes, and a clear follows every 2 pixels.
    if (since_clear == clear - 2) {
      emit(clear);
      since_clear = 0;
    }
    emit(i);
    ++since_clear;
  }
  emit(clear + 1);
  // The last bits go out as a byte filled up with zeros.
  if (have > 0) out += static_cast<char>(acc & 0xFF);
  std::string blocks(1, static_cast<char>(min_code));
  // The length of a sub-block is one byte, hence 255 at most; the empty block added on return ends
  // the data.
  for (size_t at = 0; at < out.size(); at += 255) {
    const std::string part = out.substr(at, 255);
    blocks += static_cast<char>(part.size());
    blocks += part;
  }
  return blocks + '\0';
}

inline std::string GifFile(const Sprite& s, const GifOptions& o = {}) {
  int bits = 0;
  const std::string table = GifPalette(s, bits);
  const uint32_t sw = o.screen_w ? o.screen_w : s.width;
  const uint32_t sh = o.screen_h ? o.screen_h : s.height;
  std::string f = "GIF89a";
  Put16le(f, sw);
  Put16le(f, sh);
  // 80h announces a global table, and the low three bits give its size as bits - 1. The local
  // table's flags below use the same form.
  f += static_cast<char>((o.local_palette ? 0 : 0x80) | 0x70 | (bits - 1));
  f += static_cast<char>(o.background);
  f += '\0';
  if (!o.local_palette) f += table;
  if (o.extension) f += std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);
  f += '\x2c';
  Put16le(f, o.left);
  Put16le(f, o.top);
  Put16le(f, s.width);
  Put16le(f, s.height);
  f += static_cast<char>((o.local_palette ? 0x80 | (bits - 1) : 0) | (o.interlace ? 0x40 : 0));
  if (o.local_palette) f += table;
  std::vector<uint8_t> order;
  std::vector<uint32_t> rows;
  if (o.interlace) {
    // Rows are stored in four passes: at height 10 they come as 0 8, then 4, then 2 6, then 1 3 5
    // 7 9.
    const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (uint32_t y = start[p]; y < s.height; y += step[p]) rows.push_back(y);
  } else {
    for (uint32_t y = 0; y < s.height; ++y) rows.push_back(y);
  }
  for (uint32_t y : rows)
    for (uint32_t x = 0; x < s.width; ++x) order.push_back(s.At(x, y));
  f += GifLzw(order, bits);
  return f + '\x3b';
}

// ---- IFF PBM / ILBM ----
struct IffOptions {
  bool ilbm = false;
  int planes = 8;
  bool byterun = true;
  bool mask = false;       // ILBM: a mask plane after the colour planes
  bool cmap_last = false;  // CMAP after BODY
};

inline std::string ByteRun1(const std::string& row) {
  std::string o;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && row[i + n] == row[i] && n < 128) ++n;
    if (n >= 2) {
      // A run of n is coded as 1 - n: five equal bytes give FCh. The limit of 128 keeps this at
      // -127 or above, clear of -128, which is no run.
      o += static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(n)));
      o += row[i];
      i += n;
      continue;
    }
    // A literal stops before the next equal pair, which is left for a run: 1 2 3 3 3 becomes 01 01
    // 02, then FE 03.
    size_t lit = 1;
    while (i + lit < row.size() && lit < 128 && !(i + lit + 1 < row.size() && row[i + lit] == row[i + lit + 1])) ++lit;
    o += static_cast<char>(lit - 1);
    o += row.substr(i, lit);
    i += lit;
  }
  return o;
}

inline std::string IffChunk(const std::string& id, const std::string& data) {
  std::string c = id;
  Put32be(c, static_cast<uint32_t>(data.size()));
  c += data;
  // The padding byte keeps the next chunk on an even offset and is not counted in the size.
  if (data.size() % 2) c += '\0';
  return c;
}

inline std::string IffFile(const Sprite& s, const IffOptions& o = {}) {
  std::string bmhd;
  Put16be(bmhd, s.width);
  Put16be(bmhd, s.height);
  Put32be(bmhd, 0);
  bmhd += static_cast<char>(o.planes);
  bmhd += static_cast<char>(o.mask ? 1 : 0);
  bmhd += static_cast<char>(o.byterun ? 1 : 0);
  bmhd += '\0';
  Put16be(bmhd, 0);
  bmhd += "\x0a\x0b";
  Put16be(bmhd, s.width);
  Put16be(bmhd, s.height);
  std::string cmap;
  for (const Colour& c : s.palette) cmap += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  std::string body;
  // Called once for each row, or each plane of a row, so that no run crosses from one into the
  // next.
  auto add = [&](const std::string& row) { body += o.byterun ? ByteRun1(row) : row; };
  for (uint32_t y = 0; y < s.height; ++y) {
    if (!o.ilbm) {
      std::string row;
      for (uint32_t x = 0; x < s.width; ++x) row += static_cast<char>(s.At(x, y));
      if (s.width % 2) row += '\0';
      add(row);
      continue;
    }
    // Plane rows are whole 16-bit words: 17 pixels take 4 bytes.
    const size_t plane_bytes = (s.width + 15) / 16 * 2;
    for (int p = 0; p < o.planes + (o.mask ? 1 : 0); ++p) {
      std::string row(plane_bytes, '\0');
      for (uint32_t x = 0; x < s.width; ++x) {
        // Plane p holds bit p of the index; the mask plane, after the colours, is 1 for each pixel
        // of the width.
        const unsigned bit = p < o.planes ? (s.At(x, y) >> p) & 1 : 1;
        row[x / 8] = static_cast<char>(row[x / 8] | bit << (7 - x % 8));
      }
      add(row);
    }
  }
  std::string form = o.ilbm ? "ILBM" : "PBM ";
  form += IffChunk("BMHD", bmhd);
  if (!o.cmap_last) form += IffChunk("CMAP", cmap);
  form += IffChunk("BODY", body);
  if (o.cmap_last) form += IffChunk("CMAP", cmap);
  std::string f = "FORM";
  // The size counts the form type and the chunks, but not the 8 bytes of FORM and the size itself.
  Put32be(f, static_cast<uint32_t>(form.size()));
  return f + form;
}

// ILBM of 24 planes (red's lowest bit first, then green's, then blue's),
// stored as they are, without CMAP.
inline std::string IlbmTrueColourFile(uint32_t width, uint32_t height) {
  std::string bmhd;
  Put16be(bmhd, width);
  Put16be(bmhd, height);
  Put32be(bmhd, 0);
  bmhd += std::string("\x18\0\0\0", 4);
  Put16be(bmhd, 0);
  bmhd += "\x0a\x0b";
  Put16be(bmhd, width);
  Put16be(bmhd, height);
  const size_t plane_bytes = (width + 15) / 16 * 2;
  std::string body;
  for (uint32_t y = 0; y < height; ++y) {
    for (int p = 0; p < 24; ++p) {
      std::string row(plane_bytes, '\0');
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t c = TrueColourAt(x, y);
        // Swaps red and blue so that plane p is simply bit p: 123456h becomes 563412h, and planes
        // 0 to 7 hold red.
        const uint32_t rgb = (c >> 16) | (c & 0xFF00) | (c & 0xFF) << 16;  // red in the low byte
        row[x / 8] = static_cast<char>(row[x / 8] | (rgb >> p & 1) << (7 - x % 8));
      }
      body += row;
    }
  }
  std::string form = "ILBM" + IffChunk("BMHD", bmhd) + IffChunk("BODY", body);
  std::string f = "FORM";
  Put32be(f, static_cast<uint32_t>(form.size()));
  return f + form;
}

}  // namespace terevox::testing_support
