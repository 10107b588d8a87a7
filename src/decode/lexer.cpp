// Reading the listing: the buffer it streams through, blanks, comments and
// words.
#include "decode/lexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "decode/decoder.h"

namespace terevox::decoding {

// Backs the cut off by up to three bytes while the first dropped byte continues a UTF-8 character:
// when bytes 38 to 40 hold one such character, 38 bytes are kept.
std::string Text(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  size_t n = kShown;
  while (n > kShown - 3 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;  // not within a UTF-8 character
  return std::string(text.substr(0, n)) + "\xE2\x80\xA6";  // …
}
std::string Text(const uint8_t* begin, const uint8_t* end) {
  return Text({reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)});
}
std::string Quoted(const uint8_t* begin, const uint8_t* end) { return "'" + Text(begin, end) + "'"; }

std::string Unexpected(uint8_t c) {
  if (c >= 33 && c < 127) return std::string("unexpected character '") + static_cast<char>(c) + "'";
  char text[40];
  std::snprintf(text, sizeof text, "unexpected byte 0x%02x", c);
  return text;
}

// Moves the bytes still needed to the front of the buffer, then reads until two windows lie ahead
// of p_ or the input ends. Pointers into the buffer taken earlier are stale afterwards; base_
// grows by the distance moved, so offsets in the listing still hold.
void Decoder::Refill() {
  // The line's start stays while it lies within a window behind: a line
  // read from its end back (a LABEL line) then sees the same bytes however
  // the reads fell.
  const uint8_t* from = p_;
  if (line_base_ >= base_ && Offset(p_) - line_base_ <= kWindow) from = buf_.get() + (line_base_ - base_);
  const size_t behind = static_cast<size_t>(p_ - from);
  const size_t keep = static_cast<size_t>(end_ - from);
  base_ += static_cast<uint64_t>(from - buf_.get());
  std::memmove(buf_.get(), from, keep);
  p_ = buf_.get() + behind;
  end_ = buf_.get() + keep;
  while (!eof_ && static_cast<size_t>(end_ - p_) < kWindow * 2) {
    const ssize_t got = input_.Read(end_, static_cast<size_t>(buf_.get() + kCapacity - end_));
    if (got < 0) {
      result_.file = {FileFailure::kReadInput, errno != 0 ? errno : EIO};
      throw Stop{};
    }
    if (got == 0) eof_ = true;
    end_ += got;
  }
  *end_ = 0;
}

void Decoder::SkipToLineEnd() {
  for (;;) {
    const void* nl = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    if (nl != nullptr) {
      p_ = static_cast<const uint8_t*>(nl);
      return;
    }
    // The last bytes stay before p_: whether the line ends in '\\' is
    // asked after.
    p_ = end_ - std::min<ptrdiff_t>(end_ - p_, kKeptBehind);
    // No more input can follow, so the step back made for the next read is undone.
    if (eof_) {
      p_ = end_;
      return;
    }
    Refill();
  }
}

// Without blanks_after only a single CR may stand between the backslash and p_; with it, a whole
// run of blanks may.
bool Decoder::EndsInBackslash(bool blanks_after) const {
  const uint8_t* q = p_;
  const uint8_t* begin = buf_.get();
  if (blanks_after) {
    while (q > begin && IsSpace(q[-1])) --q;
  } else if (q > begin && q[-1] == '\r') {
    --q;
  }
  return q > begin && q[-1] == '\\';
}

void Decoder::SkipContinuedLines(bool blanks_after) {
  bool continued = false;
  while (!AtEnd() && *p_ == '\n' && EndsInBackslash(blanks_after)) {
    NewLine();
    SkipToLineEnd();
    continued = true;
  }
  if (continued && AtEnd()) PieceEndsWithin();
}

// Looks ahead without moving p_, which stands on the line feed. The end of the input counts as
// blank, unless PieceEndsWithin() fails there.
bool Decoder::NextLineBlank() {
  Ensure();
  const uint8_t* q = p_ + 1;
  while (q < end_ && IsSpace(*q)) ++q;
  if (q >= end_) PieceEndsWithin();
  return q >= end_ || *q == '\n';
}

void Decoder::PieceEndsWithin() {
  if (may_suspend_) Fail(p_, "the piece ends within a comment");
}

void Decoder::SkipBlockComment() {
  const uint8_t* start = p_;
  // Kept as an offset, since Refill() moves the bytes that start points to; an unterminated
  // comment is reported where it opened.
  const uint64_t line = line_, line_base = line_base_, offset = Offset(start);
  p_ += 2;
  for (;;) {
    // The last byte read stays unexamined, so a star there is matched once Refill() has brought
    // the slash after it.
    while (p_ + 1 < end_ && !(p_[0] == '*' && p_[1] == '/')) {
      if (*p_ == '\n') {
        NewLine();
      } else {
        ++p_;
      }
    }
    if (p_ + 1 < end_) {
      p_ += 2;
      return;
    }
    if (eof_) FailAtOffset(offset, line, line_base, "unterminated comment");
    Refill();
  }
}

// The zero byte Refill() puts at end_ stops the scan. The view points into the buffer, so it holds
// only until the next Refill().
std::string_view Decoder::Word() {
  const uint8_t* s = p_;
  while (IsIdent(*p_)) ++p_;
  if (TooLong(s)) Fail(s, "word too long");
  return {reinterpret_cast<const char*>(s), static_cast<size_t>(p_ - s)};
}

}  // namespace terevox::decoding
