// Pictures in: PCX, BMP, PNG, GIF and IFF (PBM, ILBM) recognised by their
// content and decoded to one byte per pixel, the palette index as stored,
// plus the palette itself; a true-colour picture, when asked for, to its
// colours (--remap gives them indices). Anything that is not one of these stays raw
// bytes. Memory stays bounded: the decoded picture plus a constant.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/rgb.h"

namespace terevox::picture {

enum class Format : uint8_t { kPcx, kBmp, kPng, kGif, kPbm, kIlbm };

// "PCX", "BMP", "PNG", "GIF", "PBM", "ILBM".
const char* FormatName(Format format);

// A palette entry: the one colour type of every layer.
using Colour = Rgb;

struct Picture {
  Format format = Format::kPcx;
  uint32_t width = 0;
  uint32_t height = 0;
  int bits = 0;                  // bits per pixel as the file stores them
  std::vector<Colour> palette;   // 1 to 256 colours, in the file's order
  std::vector<uint8_t> pixels;   // width x height indices, top row first;
                                 // every index lies within the palette
  // True colour (only with TrueColour::kKept): width x height colours, top
  // row first, and no palette or indices.
  std::vector<Colour> colours;
  uint8_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool IsTrueColour() const { return !colours.empty(); }
};

// What becomes of a picture a palette cannot hold (more than 256 colours,
// or true colour without a palette): refused, or kept as its colours.
enum class TrueColour : uint8_t { kRefused, kKept };

// Pictures with more pixels than this are refused before anything is kept,
// and so are those whose file is too short to hold their rows (PCX, BMP
// stored as it is, PNG, IFF: codings that make at most so much of a byte).
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// Where the file's bytes come from: random access, so that a decoder reads
// what it needs (a palette at the end, pixel data at an offset) without
// holding the file.
class Source {
 public:
  virtual ~Source() = default;
  // Fills up to `count` bytes from `pos`; returns how many (0 at the end) or
  // -1 with errno set.
  virtual ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) = 0;
  virtual uint64_t Size() const = 0;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// An open descriptor of `size` bytes; the caller keeps and closes it.
class FdSource : public Source {
 public:
  FdSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;
  uint64_t Size() const override { return size_; }

 private:
  int fd_;
  uint64_t size_;
};

// Frees a picture's indices, a large store's pages given back by several
// threads at once (one thread took 2.5 ms for a 4096 x 4096 picture's, at
// the end of a run where nothing else was left to do).
void ReleasePixels(Picture& picture);

struct Decoded {
  enum Status : uint8_t {
    kRaw,      // not a picture: take the bytes as they are
    kPicture,  // `picture` holds it
    kBad,      // recognised, but broken or unsupported: `error` says why
  };
  Status status = kRaw;
  Picture picture;
  // kBad: one line without file name, e.g. "PCX data ends in row 17 of 200".
  std::string error;
  int error_number = 0;  // errno when a read failed, else 0
};

// Which format the first bytes of a file announce, if any. Needs at most
// kHeadBytes bytes; fewer (a short file) only match what fits.
inline constexpr size_t kHeadBytes = 128;
bool Recognise(const uint8_t* head, size_t size, Format& format);

// Recognises and decodes. Reads nothing past the header of a raw file.
Decoded Decode(Source& source, TrueColour true_colour = TrueColour::kRefused);

// Decodes as `format` without looking at the magic bytes, refusing more
// than `max_pixels` pixels (a power of two; the fuzzers keep it small).
Decoded DecodeAs(Source& source, Format format, uint64_t max_pixels = kMaxPixels,
                 TrueColour true_colour = TrueColour::kRefused);

// Opens, decodes and closes `path`. A file that cannot be opened or read is
// kBad with error_number set and `error` holding strerror's text.
Decoded DecodeFile(const std::string& path, TrueColour true_colour = TrueColour::kRefused);

// What --info prints for a picture: "PCX, 320 x 200, 8 bits, 256 colours"
// ("..., 24 bits, true colour" for one kept as its colours).
std::string Describe(const Picture& picture);

}  // namespace terevox::picture
