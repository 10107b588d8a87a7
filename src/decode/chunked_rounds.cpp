// A listing read front to back, in rounds of a chunk: while one round is
// decoded, the one before is written and the next one read.
#include "decode/chunked_decode.h"

#include <cerrno>
#include <cstring>
#include <string.h>

namespace terevox::decoding {

// Decodes a listing that is read in order, using two chunk buffers and two rounds in turn.
// RunSequential cuts the whole lines of the current chunk into pieces, and Batch decodes them
// while the round before is written and the next chunk filled. Settling comes after Batch returns,
// so a round's bytes normally go out one turn later, and whoever hands over to the single decoder
// must write the settled bytes first.
template <typename Own>
int ChunkedDecode::Batch(Round* written, Round& round, const Own& own) {
  DecodeInput* listing = positional_ ? &input_ : nullptr;
  const size_t writes = written == nullptr ? 0 : 1;
  int error = 0;
  pool_.Run(writes + round.count,
            [&](size_t k) {
              // Task 0 is the write when there is one, so piece numbers shift by one: with a
              // write, task 3 decodes pieces[2].
              if (k >= writes) round.pieces[k - writes].Decode(options_, listing, size_);
              else error = WriteAll(*written, written->count);
            },
            own);
  return error;
}

DecodeResult ChunkedDecode::RunSequential() {
  const size_t chunk = std::min(work_.chunk_bytes, kReadChunk);
  Chunk current(chunk), next(chunk);
  bool eof = false;
  if (!Fill(current, eof, std::min(chunk, kFirstChunk)))
    return Failed({FileFailure::kReadInput, errno != 0 ? errno : EIO});
  Round* round = &rounds_[0];
  Round* written = nullptr;
  while (current.size > 0) {
    const void* nl = memrchr(current.data.get(), '\n', current.size);
    if (!eof && nl == nullptr) {  // a line longer than a chunk
      if (written != nullptr)
        if (const int e = WriteAll(*written, written->count); e != 0) return Failed({FileFailure::kWriteOutput, e});
      JoinedInput rest({current.data.get(), current.size}, {}, input_);
      return Stream(rest);
    }
    // Up to the last line end, or everything at the listing's end, where the last line may lack
    // one. With "ab\ncd" held and more to come, whole is 3 and "cd" moves to the next chunk.
    const size_t whole = eof ? current.size : static_cast<size_t>(static_cast<const char*>(nl) - current.data.get()) + 1;
    CutText(*round, std::string_view(current.data.get(), whole), eof);
    // While the threads decode, the next chunk is read behind the part
    // line this one ends in.
    bool read = true;
    int read_error = 0;
    const int e = Batch(written, *round, [&] {
      next.size = current.size - whole;
      std::memcpy(next.data.get(), current.data.get() + whole, next.size);
      read = eof || Fill(next, eof, chunk);
      // Kept at once, as later writes may change errno before the failure is reported.
      read_error = errno;
    });
    if (e != 0) return Failed({FileFailure::kWriteOutput, e});
    const uint64_t before = consumed_;
    const size_t settled = Settle(*round);
    if (settled < round->count) {
      if (const int w = WriteAll(*round, settled); w != 0) return Failed({FileFailure::kWriteOutput, w});
      // With whole at 100 and 60 bytes settled, 40 are left here; next follows them, as it already
      // begins with the part line behind whole.
      const size_t done = static_cast<size_t>(consumed_ - before);
      JoinedInput rest({current.data.get() + done, whole - done}, {next.data.get(), next.size}, input_);
      return Stream(rest);
    }
    if (!read) {
      if (const int w = WriteAll(*round, round->count); w != 0) return Failed({FileFailure::kWriteOutput, w});
      return Failed({FileFailure::kReadInput, read_error != 0 ? read_error : EIO});
    }
    written = round;
    round = round == &rounds_[0] ? &rounds_[1] : &rounds_[0];
    // The old chunk may be overwritten now: the round still to be written needs its decoded bytes,
    // not the text its pieces point into.
    std::swap(current, next);
  }
  if (written != nullptr)
    if (const int e = WriteAll(*written, written->count); e != 0) return Failed({FileFailure::kWriteOutput, e});
  // The last piece ended with its round, within C's values that it took to
  // go on in the next; there is none: one decoder says what that end is.
  if (state_.c_array != 0 || state_.c_list != 0) {
    MemoryDecodeInput nothing(std::string_view("", 0));
    return Stream(nothing);
  }
  return Finished();
}

bool ChunkedDecode::Fill(Chunk& c, bool& eof, size_t size) {
  while (!eof && c.size < size) {
    const ssize_t got = input_.Read(reinterpret_cast<uint8_t*>(c.data.get() + c.size), size - c.size);
    if (got < 0) return false;
    if (got == 0) eof = true;
    c.size += static_cast<size_t>(got);
  }
  return true;
}

// For 4 MiB and 8 threads, 4194304 / 64 gives pieces of 65536 bytes; with C still among other
// candidates the whole span is one piece.
size_t ChunkedDecode::PieceTarget(uint64_t span) const {
  const bool parallel = !(state_.candidates & kC) || state_.candidates == kC;
  return static_cast<size_t>(parallel ? std::max<uint64_t>(span / (threads_ * kPiecesPerThread), 1) : span);
}

// May move the vector's elements, so the reference holds only until the next call. The start state
// is a guess that SettleOne corrects by decoding again.
Piece& ChunkedDecode::NewPiece(Round& r) {
  if (r.pieces.size() <= r.count) r.pieces.emplace_back();
  Piece& p = r.pieces[r.count++];
  p.start = state_;
  return p;
}

void ChunkedDecode::CutText(Round& r, std::string_view region, bool last) {
  const size_t target = PieceTarget(region.size());
  r.count = 0;
  for (size_t at = 0; at < region.size();) {
    size_t cut = std::min(region.size(), at + target);
    if (cut < region.size()) {
      // The search starts at the target, so a piece runs past it to a line end: "aa\nbb\ncc\n"
      // with target 4 is cut after 6 bytes.
      const size_t nl = region.find('\n', cut);
      cut = nl == std::string_view::npos ? region.size() : nl + 1;
    }
    Piece& p = NewPiece(r);
    p.text = region.substr(at, cut - at);
    p.at_start = consumed_ == 0 && at == 0;
    at = cut;
    p.last = last && at == region.size();
  }
}

}  // namespace terevox::decoding
