// PNG through libspng: indexed 1/2/4/8-bit with its PLTE, greyscale up to
// 8 bits as indices into a grey ramp, and anything else (true colour, grey
// with alpha, 16-bit) only when it holds at most 256 colours: those become
// the palette in order of first appearance, top row first, left to right;
// or, when asked to keep true colour, as their colours whatever their number.
// Alpha plays no part: the palette holds red, green and blue only.
#include <algorithm>
#include <memory>
#include <vector>

#include "picture/decoder.h"
#include "picture/libraries.h"

namespace terevox::picture::detail {

namespace {

int ReadStream(spng_ctx*, void* user, void* out, size_t length) {
  static constexpr int kResult[] = {0, SPNG_IO_EOF, SPNG_IO_ERROR};
  return kResult[static_cast<CallbackReader*>(user)->Read(static_cast<uint8_t*>(out), length)];
}

struct CtxFree {
  const SpngCalls* png;
  void operator()(spng_ctx* ctx) const { png->spng_ctx_free(ctx); }
};

// Raises what went wrong: the read failure itself, the end of the data, or
// libspng's reason.
[[noreturn]] void Raise(const SpngCalls& png, const CallbackReader& stream, int error, const char* where) {
  if (stream.failed) throw stream.failure;
  if (error == SPNG_IO_EOF || error == SPNG_EOF) Fail("PNG data ends %s", where);
  Fail("PNG is damaged %s: %s", where, png.spng_strerror(error));
}

// Distinct colours of a true-colour picture, at most 256 of them, by
// open addressing; past 256 only counted, in one bit per possible colour.
class ColourMap {
 public:
  // The index of `rgb`, or -1 once there are more than 256 colours.
  int Index(uint32_t rgb, std::vector<Colour>& palette) {
    if (!seen_.empty()) {
      Count(rgb);
      return -1;
    }
    uint32_t slot = (rgb * 2654435761u) >> 23;  // 9 bits
    while (keys_[slot] != 0) {
      if (keys_[slot] == (rgb | kUsed)) return index_[slot];
      slot = (slot + 1) & 511;
    }
    if (palette.size() == 256) {
      seen_.assign(size_t{1} << 24 >> 3, 0);
      for (const Colour& c : palette) Count(static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b);
      Count(rgb);
      return -1;
    }
    keys_[slot] = rgb | kUsed;
    index_[slot] = static_cast<uint8_t>(palette.size());
    palette.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
    return index_[slot];
  }
  bool TooMany() const { return !seen_.empty(); }
  uint32_t counted() const { return counted_; }

 private:
  static constexpr uint32_t kUsed = 1u << 24;
  void Count(uint32_t rgb) {
    uint8_t& byte = seen_[rgb >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (rgb & 7));
    if ((byte & bit) == 0) ++counted_;
    byte |= bit;
  }
  uint32_t keys_[512] = {};
  uint8_t index_[512] = {};
  std::vector<uint8_t> seen_;
  uint32_t counted_ = 0;
};

// Unpacks a row of `bits`-bit indices that lies at the end of its own
// width-byte slot, in place: each packed byte is read before any pixel
// written reaches it.
void UnpackInPlace(uint8_t* row, uint32_t width, int bits, size_t packed_bytes) {
  const size_t tail = width - packed_bytes;
  const int per_byte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  uint32_t x = 0;
  for (size_t k = 0; k < packed_bytes && x < width; ++k) {
    const uint8_t byte = row[tail + k];
    for (int i = 0; i < per_byte && x < width; ++i, ++x)
      row[x] = static_cast<uint8_t>((byte >> (8 - bits * (i + 1))) & mask);
  }
}

// Renumbers the colours in order of first appearance, top row first, which
// an interlaced picture does not decode in.
void FirstAppearanceOrder(Picture& picture) {
  int remap[256];
  std::fill(std::begin(remap), std::end(remap), -1);
  std::vector<Colour> palette;
  for (uint8_t& p : picture.pixels) {
    if (remap[p] < 0) {
      remap[p] = static_cast<int>(palette.size());
      palette.push_back(picture.palette[p]);
    }
    p = static_cast<uint8_t>(remap[p]);
  }
  picture.palette = palette;
}

// A fuzzing build takes chunks and the zlib stream whatever their
// checksums say, so that mutated inputs reach the pixels.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kFuzzing = true;
#else
constexpr bool kFuzzing = false;
#endif

constexpr uint32_t kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr uint32_t kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};

// The picture's bits a pixel, and its palette: the PLTE chunk's for an
// indexed picture, the grey levels for a grey one of at most 8 bits.
void TakePalette(const SpngCalls& png, spng_ctx* ctx, const spng_ihdr& ihdr, CallbackReader& stream, Picture& picture) {
  static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  picture.bits = ihdr.bit_depth * (ihdr.color_type <= 6 ? kChannels[ihdr.color_type] : 1);
  if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte;
    if (int e = png.spng_get_plte(ctx, &plte)) Raise(png, stream, e, "in its header");
    for (uint32_t i = 0; i < plte.n_entries; ++i)
      picture.palette.push_back({plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
  } else if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8) {
    const unsigned top = (1u << ihdr.bit_depth) - 1;
    for (unsigned i = 0; i <= top; ++i) {
      const auto level = static_cast<uint8_t>(i * 255 / top);
      picture.palette.push_back({level, level, level});
    }
  }
}

}  // namespace

void DecodePng(Source& source, Picture& picture, const Rules& rules) {
  const SpngCalls& png = NeedLibrary(Spng, "PNG");
  CallbackReader stream(source);
  std::unique_ptr<spng_ctx, CtxFree> owner(png.spng_ctx_new(kFuzzing ? SPNG_CTX_IGNORE_ADLER32 : 0), CtxFree{&png});
  spng_ctx* ctx = owner.get();
  if (ctx == nullptr) Fail("PNG: out of memory");
  if (kFuzzing) png.spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
  // Text and other side chunks are kept within a fixed budget.
  png.spng_set_chunk_limits(ctx, 1u << 22, 1u << 24);
  png.spng_set_png_stream(ctx, ReadStream, &stream);
  spng_ihdr ihdr;
  if (int e = png.spng_get_ihdr(ctx, &ihdr)) Raise(png, stream, e, "in its header");
  SetSize(picture, ihdr.width, ihdr.height, rules.max_pixels);
  const uint32_t width = picture.width;
  const uint32_t height = picture.height;

  const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
  const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8;
  TakePalette(png, ctx, ihdr, stream, picture);

  // Deflate makes at most 1032 bytes of one (two bits for a match of 258),
  // so no file holds more rows than that many times its bits.
  constexpr uint64_t kDeflateMost = 1032;
  const uint64_t row_bits = uint64_t{width} * static_cast<uint64_t>(picture.bits);
  const uint64_t file_bytes = source.Size();
  const bool chunky = indexed || grey;
  const bool keep_colours = !chunky && rules.KeepsTrueColour();
  SizePixels(picture,
             row_bits == 0 || file_bytes > UINT64_MAX / (8 * kDeflateMost) ? kAnyRows
                                                                            : file_bytes * 8 * kDeflateMost / row_bits,
             false, file_bytes, keep_colours);

  const int fmt = chunky ? SPNG_FMT_PNG : SPNG_FMT_RGBA8;
  // Starting the decode reads the first piece of the data chunks (libspng
  // takes up to 8 KiB at once): an end there is an end in the pixel data,
  // though which row it cuts is not known yet.
  if (int e = png.spng_decode_image(ctx, nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE))
    Raise(png, stream, e, e == SPNG_IO_EOF || e == SPNG_EOF ? "in its first data chunk" : "in its header");
  size_t image_bytes = 0;
  if (int e = png.spng_decoded_image_size(ctx, fmt, &image_bytes)) Raise(png, stream, e, "in its header");
  const size_t row_bytes = image_bytes / height;
  std::vector<uint8_t> rgba(chunky ? 0 : row_bytes);
  ColourMap colours;
  char where[48];
  for (;;) {
    spng_row_info row;
    if (int e = png.spng_get_row_info(ctx, &row)) {
      if (e == SPNG_EOI) break;
      Raise(png, stream, e, "in its pixels");
    }
    std::snprintf(where, sizeof where, "in row %u of %u", row.row_num + 1, height);
    const size_t first = static_cast<size_t>(row.row_num) * width;
    uint8_t* slot = keep_colours ? nullptr : picture.pixels.data() + first;
    // A packed row lies at the end of its slot until it is unpacked.
    uint8_t* out = chunky ? slot + (width - row_bytes) : rgba.data();
    const int e = png.spng_decode_row(ctx, out, row_bytes);
    if (e != 0 && e != SPNG_EOI) Raise(png, stream, e, where);
    if (!chunky) {
      const bool interlaced = ihdr.interlace_method != 0;
      const uint32_t step = interlaced ? kPassDx[row.pass] : 1;
      for (uint32_t x = interlaced ? kPassX0[row.pass] : 0; x < width; x += step) {
        const uint8_t* p = rgba.data() + 4 * static_cast<size_t>(x);
        if (keep_colours) {
          picture.colours[first + x] = {p[0], p[1], p[2]};
          continue;
        }
        const int index = colours.Index(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2], picture.palette);
        if (index >= 0) slot[x] = static_cast<uint8_t>(index);
      }
    }
    if (e == SPNG_EOI) break;
  }
  // The checksum of the last data chunk and what follows it.
  if (int e = png.spng_decode_chunks(ctx)) Raise(png, stream, e, "after its pixels");
  if (colours.TooMany()) Fail("PNG has %u colours, more than the 256 a palette holds", colours.counted());
  if (chunky && ihdr.bit_depth < 8) {
    for (uint32_t y = 0; y < height; ++y)
      UnpackInPlace(picture.pixels.data() + static_cast<size_t>(y) * width, width, ihdr.bit_depth, row_bytes);
  }
  if (!chunky && !keep_colours) FirstAppearanceOrder(picture);
}

}  // namespace terevox::picture::detail
