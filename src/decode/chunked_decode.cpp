// Merging the decoded pieces: each settled in order from the state the one
// before it ended in, and written; what cannot be merged goes to one decoder
// that reads on.
#include "decode/chunked_decode.h"

#include <cerrno>

namespace terevox::decoding {

DecodeResult ChunkedDecode::Failed(FileResult file) {
  result_.file = file;
  result_.syntaxes = state_.candidates;
  return result_;
}

DecodeResult ChunkedDecode::Finished() {
  result_.syntaxes = state_.candidates;
  return result_;
}

int ChunkedDecode::WriteAll(Round& r, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (const int e = WriteAll(r.pieces[k]); e != 0) return e;
  return 0;
}

int ChunkedDecode::WriteAll(const Piece& p) {
  if (!output_.Write(p.bytes.data(), p.bytes.size())) return errno != 0 ? errno : EIO;
  return 0;
}

size_t ChunkedDecode::Settle(Round& r) {
  for (size_t k = 0; k < r.count; ++k)
    if (!SettleOne(r.pieces[k])) return k;
  return r.count;
}

bool ChunkedDecode::SettleOne(Piece& p) {
  if (!p.start.SameAs(state_)) {
    p.start = state_;
    p.Decode(options_, positional_ ? &input_ : nullptr, size_);
  }
  if (!p.result.ok() || ((p.end.candidates & kC) && p.end.candidates != kC)) return false;
  result_.bytes += p.bytes.size();
  const bool narrowed = p.end.candidates != state_.candidates;
  state_ = p.end;
  if (narrowed) state_.narrowed_line += line_ - 1;
  else state_.narrowed_line = p.start.narrowed_line;
  line_ += p.lines;
  consumed_ += p.size;
  return true;
}

DecodeResult ChunkedDecode::Stream(DecodeInput& rest) {
  Decoder d(rest, output_, options_, state_, line_, consumed_ == 0);
  DecodeResult r = d.Run();
  r.bytes += result_.bytes;
  return r;
}

}  // namespace terevox::decoding
