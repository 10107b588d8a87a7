// The decoder's entry: the inputs a listing comes from, and the choice of
// one decoder or the parallel pipeline.
#include "decode/decode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "decode/chunked_decode.h"
#include "decode/decoder.h"
#include "engine/workers.h"

namespace terevox {

// Reads listings from a file descriptor or from memory and hands them to one decoder or to the
// parallel pipeline. Read moves forward through the listing, while ReadAt takes a position and
// leaves Read's place alone, so several threads can use it at once. Inputs that don't override
// ReadAt fail here with ESPIPE.
ssize_t DecodeInput::ReadAt(uint64_t, uint8_t*, size_t) {
  errno = ESPIPE;
  return -1;
}

ssize_t FdDecodeInput::Read(uint8_t* out, size_t count) {
  for (;;) {
    const ssize_t got = read(fd_, out, count);
    if (got > 0) read_ += static_cast<uint64_t>(got);
    // Asking for 0 bytes also gives 0, which says nothing about the file's end.
    if (got == 0 && count > 0) Ended(read_);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Keeps the least position that threads report: a failed exchange reloads was, so 700 and 800 in
// either order leave 700.
void FdDecodeInput::Ended(uint64_t pos) {
  for (uint64_t was = ended_.load(); pos < was && !ended_.compare_exchange_weak(was, pos);) {
  }
}

ssize_t FdDecodeInput::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  // The expected end is not passed to Ended, so only a file that ends early counts as missing
  // bytes. With size 100, position 90 and count 64, 10 bytes are asked for.
  if (pos >= size_) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos));
  for (;;) {
    const ssize_t got = pread(fd_, out, count, static_cast<off_t>(start_ + pos));
    if (got == 0 && count > 0) Ended(pos);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t MemoryDecodeInput::Read(uint8_t* out, size_t count) {
  const size_t n = std::min(count, bytes_.size());
  if (n == 0) return 0;  // an empty view may hold no address at all
  std::memcpy(out, bytes_.data(), n);
  // Only the view that Read uses shrinks; all_ stays whole for ReadAt.
  bytes_.remove_prefix(n);
  return static_cast<ssize_t>(n);
}

ssize_t MemoryDecodeInput::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= all_.size()) return 0;
  const size_t n = std::min<size_t>(count, all_.size() - static_cast<size_t>(pos));
  std::memcpy(out, all_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

unsigned DefaultDecodeThreads() { return static_cast<unsigned>(DefaultWorkers()); }

DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options,
                           const DecodeWork& work) {
  // A chunk of 0 would leave the pipeline's buffers no room to read into.
  if (work.threads <= 1 || work.chunk_bytes == 0) {
    decoding::DecoderState start;
    start.candidates = options.syntax_given ? SyntaxBit(options.syntax) : decoding::kAll;
    decoding::Decoder decoder(input, output, options, start, 1, true);
    return decoder.Run();
  }
  decoding::ChunkedDecode chunked(input, output, options, work);
  return chunked.Run();
}

DecodeResult DecodeListing(DecodeInput& input, ListingOutput& output, const DecodeOptions& options) {
  DecodeWork work;
  work.threads = DefaultDecodeThreads();
  return DecodeListing(input, output, options, work);
}

}  // namespace terevox
