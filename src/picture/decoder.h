// What the decoders share: a buffered reader over a Source, the failure they
// raise, and the checks every picture passes through.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture.h"

namespace terevox::picture::detail {

// A decoder stops by throwing this; Decode turns it into a kBad result.
struct Failure {
  std::string message;
  int error_number = 0;
};

[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A picture library's calls (picture/libraries.h), loaded on first use, or
// a failure naming the library: "cannot read PNG pictures: libspng.so.0: ...".
template <class Calls>
const Calls& NeedLibrary(const Calls* (*load)(std::string&), const char* format) {
  std::string why;
  const Calls* calls = load(why);
  if (calls == nullptr) Fail("cannot read %s pictures: %s", format, why.c_str());
  return *calls;
}

// Sequential reads through a fixed buffer, with jumps. Past the end it
// reports "no more" instead of failing, so each decoder can say where its
// data ended; a failed read throws.
class Reader {
 public:
  explicit Reader(Source& source) : source_(source) {}
  uint64_t Size() const { return source_.Size(); }
  uint64_t Pos() const { return pos_ + at_; }
  void Seek(uint64_t pos);
  // False at the end of the file.
  bool Byte(uint8_t& out) {
    if (at_ == fill_ && !Refill()) return false;
    out = buffer_[at_++];
    return true;
  }
  // Reads exactly `count` bytes, false (with as many as there were) at the end.
  bool Bytes(uint8_t* out, size_t count);
  bool Skip(uint64_t count);

 private:
  bool Refill();
  Source& source_;
  uint64_t pos_ = 0;  // file position of buffer_[0]
  size_t at_ = 0;
  size_t fill_ = 0;
  uint8_t buffer_[16384];
};

// A Reader behind a C library's read callback (libspng, giflib): nothing may
// be thrown through the library, so a failed read is kept here and raised
// once the library has returned.
struct CallbackReader {
  enum Outcome { kRead, kEnd, kFailed };
  Reader in;
  bool failed = false;
  Failure failure;
  explicit CallbackReader(Source& source) : in(source) {}
  Outcome Read(uint8_t* out, size_t count) {
    try {
      return in.Bytes(out, count) ? kRead : kEnd;
    } catch (const Failure& f) {
      failed = true;
      failure = f;
      return kFailed;
    }
  }
};

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// What a decoder is asked for: at most `max_pixels` pixels (a power of
// two), and whether a true-colour picture is kept as its colours.
struct Rules {
  uint64_t max_pixels = kMaxPixels;
  TrueColour true_colour = TrueColour::kRefused;
  bool KeepsTrueColour() const { return true_colour == TrueColour::kKept; }
};

// Refuses a width or height of 0 and more than `max_pixels` (a power of two)
// pixels; sets both.
void SetSize(Picture& picture, int64_t width, int64_t height, uint64_t max_pixels);

// Sizes the pixel store (all 0; the colours instead with `colours`), having refused a picture of more rows than
// its data can hold: `rows` at the most, exactly that many where the rows
// are stored as they are (`exact`). So a header's claim is checked against
// the file before memory is taken for it. `file_bytes` is for the message.
inline constexpr uint64_t kAnyRows = UINT64_MAX;
void SizePixels(Picture& picture, uint64_t rows, bool exact, uint64_t file_bytes, bool colours = false);

// How many threads a decoder's work on `bytes` bytes of pixels pays for: 1
// below a few MiB, else up to the CPUs the process may use.
int Shares(uint64_t bytes);
// Takes the pages of [data, data + count) for writing with `shares` threads.
void PopulateWrite(uint8_t* data, size_t count, int shares);
// madvise(`advice`) over the pages of [data, data + count) with `shares`
// threads: those that cover it, or (`inner`) only those wholly inside it.
void AdviseInShares(uint8_t* data, size_t count, int shares, int advice, bool inner);

// Refuses an index that lies outside the palette (row counted from 1);
// a picture kept as its colours has none.
void CheckIndices(const Picture& picture);

// The sizes of the BMP info headers there are (OS/2 core 12 and 16/64, the
// Windows family 40 to 124).
bool IsBmpInfoSize(uint32_t size);

// The decoders, one per file; each fills `picture` or throws Failure.
void DecodePcx(Source& source, Picture& picture, const Rules& rules);
void DecodeBmp(Source& source, Picture& picture, const Rules& rules);
void DecodePng(Source& source, Picture& picture, const Rules& rules);
void DecodeGif(Source& source, Picture& picture, const Rules& rules);
void DecodeIff(Source& source, Picture& picture, const Rules& rules);  // PBM and ILBM

}  // namespace terevox::picture::detail
