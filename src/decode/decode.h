// The way back: reads a listing (Terevox's own or one typed by hand in any of
// the assembler syntaxes or C) and writes the bytes its data lines define, in
// order, as the assembler or compiler would emit them. One pass through a
// fixed buffer: memory stays the same whatever the listing's size.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "compress/compress.h"
#include "engine/io.h"
#include "engine/result.h"
#include "engine/listing/syntax.h"

namespace terevox {

// The syntaxes a listing can be in, as bits: 1 << Syntax.
constexpr int kSyntaxCount = 6;
constexpr uint8_t SyntaxBit(Syntax syntax) { return static_cast<uint8_t>(1u << static_cast<unsigned>(syntax)); }

struct DecodeOptions {
  // Read the listing in this syntax only; otherwise it is recognised from its
  // directives, value forms and comments.
  bool syntax_given = false;
  Syntax syntax = Syntax::kClassic;
  // Numbers without a prefix or suffix are hexadecimal, as in the classic
  // block listing (its block marker lines say so too).
  bool radix16 = false;
  // The bytes are streams of this format behind their length words
  // (--decompress): their unpacked bytes are written.
  compress::Format decompress = compress::Format::kNone;
};

// Where the listing comes from, front to back. Read returns how many bytes it
// put into `out` (0 at the end) or -1 with errno set.
class DecodeInput {
 public:
  virtual ~DecodeInput() = default;
  virtual ssize_t Read(uint8_t* out, size_t count) = 0;
  // A listing of known size that can be read at any position (a regular
  // file): its pieces are then read by several threads at once. ReadAt
  // counts from where Read starts, and may be called from several threads.
  virtual bool Positional(uint64_t& size) const {
    size = 0;
    return false;
  }
  virtual ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count);
};

class FdDecodeInput : public DecodeInput {
 public:
  explicit FdDecodeInput(int fd) : fd_(fd) {}
  // A regular file whose listing is the `size` bytes from `start`.
  FdDecodeInput(int fd, uint64_t start, uint64_t size) : fd_(fd), start_(start), size_(size), positional_(true) {}
  ssize_t Read(uint8_t* out, size_t count) override;
  bool Positional(uint64_t& size) const override {
    size = size_;
    return positional_;
  }
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;
  // How many bytes short of its size the file was found (it shrank during
  // the run), or 0.
  uint64_t Missing() const { return size_ - std::min<uint64_t>(size_, ended_.load()); }

 private:
  int fd_;
  uint64_t start_ = 0, size_ = 0;
  bool positional_ = false;
  std::atomic<uint64_t> ended_ = UINT64_MAX;  // the least position where a read found the file's end
  uint64_t read_ = 0;                          // by Read
  void Ended(uint64_t pos);
};

class MemoryDecodeInput : public DecodeInput {
 public:
  explicit MemoryDecodeInput(std::string_view bytes) : bytes_(bytes), all_(bytes) {}
  ssize_t Read(uint8_t* out, size_t count) override;
  bool Positional(uint64_t& size) const override {
    size = all_.size();
    return true;
  }
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;

 private:
  std::string_view bytes_, all_;
};

struct DecodeResult {
  FileResult file;  // a failed open, read or write (the listing is the input)
  // The listing holds something that is not data: where (both from 1; the
  // column counts bytes) and why.
  bool fault = false;
  uint64_t line = 0;
  uint64_t column = 0;
  std::string message;
  uint64_t bytes = 0;    // bytes written
  uint8_t syntaxes = 0;  // the syntaxes (SyntaxBit) the listing is valid in
  bool ok() const { return file.ok() && !fault; }
};

// Decodes the whole listing from `input` into `output`. After a fault the
// bytes before the faulty line may already have been written; DecodeFile
// keeps them from ever reaching the output's name.
DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options);

// How DecodeListing shares out its work: large listings are decoded in
// pieces of whole lines by `threads` threads kept for the whole run, at most
// `chunk_bytes` of the listing at a time (its memory, not the listing's). A
// positional input is read by the threads themselves, each its own piece;
// any other by one reader, a chunk ahead. The bytes are written in order
// while the pieces after them are decoded. One thread, or a chunk of 0: a
// single pass through a fixed buffer. The result is the same either way;
// the tests and the fuzzer choose small chunks to show it.
struct DecodeWork {
  size_t chunk_bytes = size_t{32} << 20;
  unsigned threads = 1;
  // A fresh regular file, empty, that `output` writes: a positional
  // listing's pieces then go into it through mapped windows, each put in
  // its place by a thread of its own as soon as the pieces before it are
  // known, instead of by one writer in turn. What one decoder reads on is
  // written through `output` behind them. -1: through `output` only.
  int mapped_fd = -1;
  // The mapped output is used only where it pays: where the first piece
  // gives at least one byte for every few of the listing. True: always
  // (the tests, to take that way with any listing).
  bool map_sparse = false;
};
// The number of threads a decode uses unless told: the online CPUs, at most 8.
unsigned DefaultDecodeThreads();
DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options,
                           const DecodeWork& work);

// Decodes the file `listing_path` into `output_path` ("-" for standard input
// or output). A regular output is written to a temporary file beside it and
// renamed over it only when everything succeeded, so a failed decode leaves
// no output and an old output untouched. Meanwhile the ending signals are
// held: one that comes stops the decode, the temporary file is removed and
// the signal sent again.
DecodeResult DecodeFile(const std::string& listing_path, const std::string& output_path,
                        const DecodeOptions& options);

}  // namespace terevox
