// The parallel pipeline: a large listing cut into pieces of whole lines,
// decoded by the pool's threads at once and merged in order into the bytes
// one decoder would write. Merging is chunked_decode.cpp; a listing read
// front to back goes in rounds (chunked_rounds.cpp), a positional one
// through a window of pieces, optionally into mapped output
// (chunked_window.cpp).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "decode/decode.h"
#include "decode/decoder.h"
#include "decode/pieces.h"
#include "decode/pool.h"
#include "engine/mapped_window.h"

namespace terevox::decoding {

// Large listings in parallel: pieces that end at line ends are decoded by
// the threads at once, each from the state the pieces before it were last
// known to end in. A piece's bytes count only when the piece before it ended
// in that same state; any other piece is decoded again from the right state
// (which for C says whether it stands between an array's values), and a
// fault, or a line longer than a chunk, hands the rest to one decoder that
// reads on from there: the result is always that of one decoder reading the
// whole listing. A positional listing streams through a window of pieces
// that the threads read themselves; one read front to back goes in rounds of
// a chunk: while a round is decoded, the one before is written and the next
// one read.
class ChunkedDecode {
 public:
  ChunkedDecode(DecodeInput& input, ListingOutput& output, const DecodeOptions& options, const DecodeWork& work)
      : input_(input), output_(output), options_(options), work_(work), threads_(std::max(1u, work.threads)),
        pool_(threads_ - 1) {
    state_.candidates = options.syntax_given ? SyntaxBit(options.syntax) : kAll;
    positional_ = input.Positional(size_);
    if (positional_ && work.mapped_fd >= 0) bus_.emplace();
    mapped_ = bus_ && bus_->installed();
  }

  DecodeResult Run() { return positional_ ? RunPositional() : RunSequential(); }

 private:
  struct Chunk {
    explicit Chunk(size_t capacity) : data(new char[capacity]) {}
    std::unique_ptr<char[]> data;
    size_t size = 0;
  };
  struct Round {
    std::vector<Piece> pieces;  // kept with their buffers from round to round
    size_t count = 0;
  };

  // A small first round: it tells the syntax, and a C listing (read by one
  // decoder) has not been read twice for nothing.
  static constexpr size_t kFirstChunk = size_t{64} << 10;
  static constexpr unsigned kPiecesPerThread = 8;
  // Mapped output: fewer, larger pieces, each one mapping and its page
  // faults (measured, 8 threads, 64 MiB of dwords on tmpfs: 3 per thread
  // took 15% less time than 8).
  static constexpr unsigned kMappedPiecesPerThread = 3;
  // Mapped output pays off where the output is dense: at least one byte
  // for this many of the listing (dwords, words, 64 x 64 blocks). Below, the
  // page faults cost more than the one writer does (bytes, 0.18 per byte of
  // the listing: 10-20% slower mapped).
  static constexpr uint64_t kDenseOutput = 5;
  // A listing read front to back is held a chunk at a time, twice (one
  // decoded, one read): chunks of at most this.
  static constexpr size_t kReadChunk = size_t{4} << 20;
  // The mapped output grows in steps of this, ahead of the pieces.
  static constexpr uint64_t kGrowBytes = uint64_t{64} << 20;

  // A positional listing in a window of pieces: the threads take the
  // next range as soon as a slot is free, each decoding it from the state
  // the pieces settled so far end in; whichever thread finds the next piece
  // in order decoded (and no other thread at it) settles it and writes it
  // out, and the ones after it that are ready. No thread has a part of its
  // own that the others wait for when it is not running. The first piece
  // goes alone: it tells the syntax.
  struct Window {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t next = 0;       // pieces handed out
    uint64_t settled = 0;    // pieces settled (and written, unless mapped)
    uint64_t freed = 0;      // pieces written: their slots are free
    uint64_t file_size = 0;  // of the mapped output, grown ahead of the pieces
    uint64_t next_from = 0;  // where the next piece's range begins
    bool all_out = false;    // every range handed out
    bool writing = false;    // a thread is settling and writing
    bool stop = false;       // a fault or a failed write: no more pieces
    bool fallback = false;   // the rest of the listing is for one decoder
    int write_error = 0;
    bool mapped = false;     // the pieces go into the mapped output
    DecoderState state;      // the state settled so far, for new pieces
  };

  bool CanTake(const Window& w, size_t slots) const;
  // Hands out the next range and decodes it, with the lock held before
  // and after.
  void TakePiece(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock);

  bool CanWrite(const Window& w, const std::vector<Piece>& ring) const;
  // Settles and writes the pieces ready in order, with the lock held before
  // and after.
  void WriteReady(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock);

  // Mapped output: the settled piece's place, with the file grown to take
  // it (sizing takes no room; the pages come when they are written).
  // Settling, one thread at a time.
  int Place(Window& w, Piece& p);

  // The placed piece that this thread should put next: the one it decoded
  // (its bytes are still in this core's cache), else the first.
  Piece* ToCopy(Window& w, std::vector<Piece>& ring, Piece* mine);

  // Puts a placed piece's bytes into the output, with the lock held before
  // and after; frees the slots of the pieces put so far in order.
  void Copy(Window& w, std::vector<Piece>& ring, Piece& p, std::unique_lock<std::mutex>& lock);
  int PwriteAll(const Piece& p);

  DecodeResult RunPositional();
  DecodeResult RunSequential();

  // Reads behind what `c` holds until it holds `size` bytes or the input
  // ends; false (errno set) when a read failed.
  bool Fill(Chunk& c, bool& eof, size_t size);

  DecodeResult Failed(FileResult file);
  DecodeResult Finished();

  // A few pieces per thread, so that a thread that ends early (or writes)
  // takes another. While C is possible among other syntaxes pieces cannot
  // be decoded apart: one piece, which must end in a syntax that C is not,
  // or in C alone.
  size_t PieceTarget(uint64_t span) const;
  Piece& NewPiece(Round& r);

  // Cuts `region` (whole lines; the listing's end when `last`) at line ends
  // into pieces.
  void CutText(Round& r, std::string_view region, bool last);

  // Decodes the pieces of `round` on the threads while the bytes of
  // `written` (when not null) go out in order as one more task, the first,
  // and `own` runs on this thread. Returns 0 or the error of a failed write.
  // (One writer: writes to one file from several threads at once wait for
  // each other on the file's lock, spinning, and slow the decoding down.)
  template <typename Own>
  int Batch(Round* written, Round& round, const Own& own);

  // Writes the first `count` settled pieces of `r` in order; 0 or the error.
  int WriteAll(Round& r, size_t count);
  int WriteAll(const Piece& p);

  // Takes the decoded pieces in order, each decoded again first when the
  // one before it ended in another state than it began in, and gives each
  // its bytes; returns how many: the rest of the listing is
  // left to one decoder that reads on.
  size_t Settle(Round& r);
  // Settles the next piece; false when the rest is for one decoder.
  bool SettleOne(Piece& p);

  // One decoder for the rest of the listing, from a line start.
  DecodeResult Stream(DecodeInput& rest);

  DecodeInput& input_;
  ListingOutput& output_;
  const DecodeOptions& options_;
  const DecodeWork work_;
  const unsigned threads_;
  bool positional_ = false;
  uint64_t size_ = 0;  // of a positional listing
  DecoderState state_;
  uint64_t line_ = 1;
  uint64_t consumed_ = 0;  // of the listing, decoded and settled
  DecodeResult result_;
  Round rounds_[2];
  std::optional<BusErrorCatch> bus_;
  bool mapped_ = false;  // pieces go into work_.mapped_fd through mapped windows
  Pool pool_;
};

}  // namespace terevox::decoding
