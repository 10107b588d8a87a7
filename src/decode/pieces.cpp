/*
 * Decodes one stretch of a listing into a buffer of its own. Piece::Decode() either wraps text
 * already in memory or finds the first line start in its range and reads on through a RangeInput.
 * Both ways go through Run(), which leaves the bytes, the result, the end state and the line count
 * in the piece. A range with no line start in it is left empty, its end state equal to its start.
 */
#include "decode/pieces.h"

#include <algorithm>
#include <cerrno>

namespace terevox::decoding {

ssize_t RangeInput::Read(uint8_t* out, size_t count) {
  if (done_ || count == 0) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos_));
  const ssize_t got = n == 0 ? 0 : listing_.ReadAt(pos_, out, n);
  if (got < 0) return got;
  if (got == 0) {
    done_ = at_end_ = true;
    return 0;
  }
  size_t take = static_cast<size_t>(got);
  // Line feeds before the cut are passed over. Decode() sets the cut to to - 1: with to = 100, a
  // feed at 99 ends this piece at 100, just where a piece with from = 100 begins.
  if (pos_ + take > cut_) {
    const size_t from = static_cast<size_t>(std::max(cut_, pos_) - pos_);
    if (const void* nl = std::memchr(out + from, '\n', take - from)) {
      take = static_cast<size_t>(static_cast<const uint8_t*>(nl) - out) + 1;
      done_ = true;
    }
  }
  pos_ += take;
  if (pos_ >= size_) done_ = at_end_ = true;
  return static_cast<ssize_t>(take);
}

void Piece::Decode(const DecodeOptions& options, DecodeInput* listing, uint64_t listing_size) {
  if (listing == nullptr) {
    MemoryDecodeInput in(text);
    Run(in, options, text.size(), last);
    size = text.size();
    return;
  }
  uint64_t begin = from;
  if (from > 0 && !LineStart(*listing, begin)) return;
  RangeInput in(*listing, listing_size, begin, to == 0 ? 0 : to - 1);
  Run(in, options, to - from, to >= listing_size);
  if (in.at_end() && to < listing_size) {
    // The listing ended within the piece's last line: it is the last.
    RangeInput again(*listing, listing_size, begin, to - 1);
    // The first run took the piece as one that others follow, so it is decoded afresh as the end
    // of the listing.
    Run(again, options, to - from, true);
    size = again.position() - begin;
    return;
  }
  size = in.position() - begin;
}

void Piece::Run(DecodeInput& in, const DecodeOptions& options, uint64_t span, bool ends_listing) {
  bytes.clear();
  // Data lines list fewer bytes than they have characters.
  PieceOutput out(bytes, static_cast<size_t>(span) + (size_t{1} << 16));
  Decoder d(in, out, options, start, 1, at_start);
  if (!ends_listing) d.MayStopInArray();
  result = d.Run();
  end = d.State();
  lines = d.line() - 1;
}

bool Piece::LineStart(DecodeInput& listing, uint64_t& begin) {
  uint8_t look[4096];
  // Starts one byte early, as a feed at from - 1 makes from itself a line start. A feed at to - 1
  // is left out: the line after it belongs to the next piece.
  for (uint64_t at = from - 1; at + 1 < to;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof look, to - 1 - at));
    const ssize_t got = listing.ReadAt(at, look, n);
    if (got < 0) {
      Empty();
      result.file = {FileFailure::kReadInput, errno != 0 ? errno : EIO};
      return false;
    }
    if (got == 0) break;
    if (const void* nl = std::memchr(look, '\n', static_cast<size_t>(got))) {
      begin = at + static_cast<uint64_t>(static_cast<const uint8_t*>(nl) - look) + 1;
      return true;
    }
    at += static_cast<uint64_t>(got);
  }
  Empty();
  return false;
}

void Piece::Empty() {
  bytes.clear();
  result = {};
  end = start;
  size = lines = 0;
}

}  // namespace terevox::decoding
