// A positional listing through a window of pieces that the threads read,
// decode, settle and write themselves; dense output goes into the file
// through mapped windows, each piece put in place by a thread of its own.
#include "decode/chunked_decode.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace terevox::decoding {

// Runs the same loop on each thread: under one lock it settles ready pieces in order, copies
// placed ones into the mapped output, takes a new range, or waits. Piece j lives in slot j %
// ring.size(), and freed <= settled <= next holds throughout. The lock is dropped while a piece is
// decoded, settled or copied; meanwhile the flags ready, writing and copying keep other threads
// away from that work.
bool ChunkedDecode::CanTake(const Window& w, size_t slots) const {
  // A slot is free once the piece it held is written. After the first piece nothing more is taken
  // until that one has settled.
  return !w.all_out && !w.stop && w.next - w.freed < slots && (w.next == 0 || w.settled > 0);
}

void ChunkedDecode::TakePiece(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock) {
  const uint64_t j = w.next++;
  Piece& p = ring[j % ring.size()];
  // With chunks of 32 MiB and 64 slots each later range is 512 KiB, so the full window spans about
  // one chunk.
  const uint64_t span = j == 0 ? std::min<uint64_t>(work_.chunk_bytes, kFirstChunk)
                               : std::max<uint64_t>(work_.chunk_bytes / ring.size(), 1);
  p.from = w.next_from;
  p.to = std::min(size_, p.from + span);
  p.at_start = j == 0;
  p.start = w.state;
  p.ready = p.placed = p.copying = p.copied = false;
  w.next_from = p.to;
  // An empty listing still gets one piece, from 0 to 0, since all_out starts false.
  w.all_out = w.next_from >= size_;
  lock.unlock();
  p.Decode(options_, &input_, size_);
  lock.lock();
  p.ready = true;
  w.changed.notify_all();
}

// The test settled < next matters: a slot keeps ready from its last piece until TakePiece clears
// it.
bool ChunkedDecode::CanWrite(const Window& w, const std::vector<Piece>& ring) const {
  return !w.writing && !w.stop && w.settled < w.next && ring[w.settled % ring.size()].ready;
}

void ChunkedDecode::WriteReady(Window& w, std::vector<Piece>& ring, std::unique_lock<std::mutex>& lock) {
  w.writing = true;
  bool map = w.mapped;  // changed by the writer only
  while (!w.stop && w.settled < w.next && ring[w.settled % ring.size()].ready) {
    Piece& p = ring[w.settled % ring.size()];
    lock.unlock();
    const bool settled = SettleOne(p);
    // The first piece tells how dense the output is.
    if (settled && w.settled == 0) map = mapped_ && (work_.map_sparse || p.bytes.size() * kDenseOutput >= p.size);
    const int e = !settled ? 0 : map ? Place(w, p) : WriteAll(p);
    lock.lock();
    w.mapped = map;
    if (!settled || e != 0) {
      w.fallback = !settled;
      // A write error another thread's copy set meanwhile stays.
      if (e != 0) w.write_error = e;
      w.stop = true;
      break;
    }
    // A copy for TakePiece, which reads it under the lock; state_ itself changes in SettleOne
    // without the lock.
    w.state = state_;
    ++w.settled;
    if (map) p.placed = true;
    else w.freed = w.settled;
    w.changed.notify_all();
  }
  w.writing = false;
  w.changed.notify_all();
}

// SettleOne has already added this piece to result_.bytes, hence the subtraction. An end at 70 MiB
// grows the file to 128 MiB.
int ChunkedDecode::Place(Window& w, Piece& p) {
  p.offset = result_.bytes - p.bytes.size();
  const uint64_t end = p.offset + p.bytes.size();
  if (end > w.file_size) {
    const uint64_t grown = (end + kGrowBytes - 1) / kGrowBytes * kGrowBytes;
    if (ftruncate(work_.mapped_fd, static_cast<off_t>(grown)) != 0) return errno;
    w.file_size = grown;
  }
  return 0;
}

Piece* ChunkedDecode::ToCopy(Window& w, std::vector<Piece>& ring, Piece* mine) {
  // The slot may hold a later piece by now; its flags, reset in TakePiece, still tell whether
  // there is something to copy.
  if (mine != nullptr && mine->placed && !mine->copying) return mine;
  for (uint64_t j = w.freed; j < w.settled; ++j) {
    Piece& p = ring[j % ring.size()];
    if (p.placed && !p.copying) return &p;
  }
  return nullptr;
}

void ChunkedDecode::Copy(Window& w, std::vector<Piece>& ring, Piece& p, std::unique_lock<std::mutex>& lock) {
  p.copying = true;
  lock.unlock();
  int e = 0;
  if (!p.bytes.empty()) {
    bool lost = false;
    if (!FillMappedWindow(
            work_.mapped_fd, p.offset, p.bytes.size(),
            [&](char* at) { std::memcpy(at, p.bytes.data(), p.bytes.size()); }, lost))
      e = PwriteAll(p);
    else if (lost)
      e = ENOSPC;
  }
  lock.lock();
  // Set even after an error, since threads leave only when freed reaches settled. The loop below
  // passes unbroken runs only: with pieces 3 and 4 settled and 4 copied first, freed stays at 3,
  // then goes to 5 once 3 is copied.
  p.copied = true;
  if (e != 0 && w.write_error == 0) {
    w.write_error = e;
    w.stop = true;
  }
  while (w.freed < w.settled && ring[w.freed % ring.size()].copied) ++w.freed;
  w.changed.notify_all();
}

int ChunkedDecode::PwriteAll(const Piece& p) {
  for (size_t done = 0; done < p.bytes.size();) {
    const ssize_t put =
        pwrite(work_.mapped_fd, p.bytes.data() + done, p.bytes.size() - done, static_cast<off_t>(p.offset + done));
    if (put < 0 && errno == EINTR) continue;
    // A write that puts nothing would repeat forever, so it ends as ENOSPC.
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(put);
  }
  return 0;
}

DecodeResult ChunkedDecode::RunPositional() {
  std::vector<Piece> ring(threads_ * (mapped_ ? kMappedPiecesPerThread : kPiecesPerThread));
  Window w;
  w.state = state_;
  auto work = [&] {
    std::unique_lock<std::mutex> lock(w.mutex);
    Piece* mine = nullptr;
    for (;;) {
      // Settled pieces are put in place even after a stop: the decoder
      // that reads on writes behind them.
      if (CanWrite(w, ring)) {
        WriteReady(w, ring, lock);
      } else if (Piece* p = w.mapped ? ToCopy(w, ring, mine) : nullptr) {
        Copy(w, ring, *p, lock);
        if (p == mine) mine = nullptr;
      } else if (CanTake(w, ring.size())) {
        // Noted before TakePiece, which advances next.
        mine = &ring[w.next % ring.size()];
        TakePiece(w, ring, lock);
      } else if (w.freed == w.settled && (w.stop || (w.all_out && w.settled == w.next))) {
        return;
      } else {
        w.changed.wait(lock);
      }
    }
  };
  pool_.Run(pool_.helpers(), [&](size_t) { work(); }, work);
  if (w.write_error != 0) return Failed({FileFailure::kWriteOutput, w.write_error});
  // The mapped output at the size of what was put, for the rest to go
  // behind.
  if (w.mapped && (ftruncate(work_.mapped_fd, static_cast<off_t>(result_.bytes)) != 0 ||
                  lseek(work_.mapped_fd, static_cast<off_t>(result_.bytes), SEEK_SET) < 0))
    return Failed({FileFailure::kWriteOutput, errno});
  if (w.fallback) {
    // consumed_ counts settled pieces only, so the rest begins with the one that failed to settle.
    RangeInput rest(input_, size_, consumed_);
    return Stream(rest);
  }
  return Finished();
}

}  // namespace terevox::decoding
