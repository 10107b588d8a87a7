// The pieces a large listing is cut into for the threads, and the inputs
// and output each one is decoded through.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/decode.h"
#include "decode/decoder.h"

namespace terevox::decoding {

// The bytes of `first`, then of `second`, then the rest of `tail`.
class JoinedInput : public DecodeInput {
 public:
  JoinedInput(std::string_view first, std::string_view second, DecodeInput& tail)
      : first_(first), second_(second), tail_(tail) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    std::string_view& head = first_.empty() ? second_ : first_;
    if (head.empty()) return tail_.Read(out, count);
    const size_t n = std::min(count, head.size());
    std::memcpy(out, head.data(), n);
    head.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::string_view first_, second_;
  DecodeInput& tail_;
};

// A positional listing read front to back from `begin`, up to and with the
// first line feed at or after `cut` (or to the end): one piece of it, or with
// no cut the rest of it. An input that ends early (a file that shrank) ends
// the piece there.
class RangeInput : public DecodeInput {
 public:
  RangeInput(DecodeInput& listing, uint64_t size, uint64_t begin, uint64_t cut = UINT64_MAX)
      : listing_(listing), size_(size), pos_(begin), cut_(cut) {}
  ssize_t Read(uint8_t* out, size_t count) override;
  uint64_t position() const { return pos_; }
  // Whether the piece ran to the end of the listing.
  bool at_end() const { return at_end_; }

 private:
  DecodeInput& listing_;
  uint64_t size_, pos_, cut_;
  bool done_ = false, at_end_ = false;
};

// A piece's bytes, held until the pieces before it are written. C's
// declared sizes can list far more bytes than a piece has characters: past a
// bound the piece fails, and the decoder that reads on writes them through.
class PieceOutput : public ListingOutput {
 public:
  PieceOutput(std::string& bytes, size_t bound) : bytes_(bytes), bound_(bound) {}
  bool Write(const char* data, size_t count) override {
    if (bytes_.size() + count > bound_) {
      errno = EFBIG;
      return false;
    }
    bytes_.append(data, count);
    return true;
  }

 private:
  std::string& bytes_;
  size_t bound_;
};

// One piece of the listing, decoded on its own thread from an assumed
// state. Its lines are numbered from 1 here; settling it in order tells
// where they stand in the listing. A piece is either text a reader has read, or a
// range [from, to) of a positional listing: then it begins at the first line
// start at or after `from` and ends at the first one at or after `to`, so
// that pieces side by side meet exactly, each found by the piece's own
// thread.
struct Piece {
  std::string_view text;
  uint64_t from = 0, to = 0;
  bool at_start = false;
  bool last = false;  // ends the listing (text pieces)
  DecoderState start, end;
  uint64_t size = 0;   // listing bytes decoded
  bool ready = false;  // decoded (positional window)
  // Mapped output: settled and at `offset` of the output; being put there;
  // put there.
  bool placed = false, copying = false, copied = false;
  uint64_t offset = 0;
  uint64_t lines = 0;  // line ends decoded
  DecodeResult result;
  std::string bytes;

  void Decode(const DecodeOptions& options, DecodeInput* listing, uint64_t listing_size);

 private:
  void Run(DecodeInput& in, const DecodeOptions& options, uint64_t span, bool ends_listing);
  // Finds the first line start at or after `from` (> 0) before `to`, into
  // `begin`; false when there is none: the piece is empty, a line runs
  // through it (or a read failed, which it reports).
  bool LineStart(DecodeInput& listing, uint64_t& begin);
  void Empty();
};

}  // namespace terevox::decoding
