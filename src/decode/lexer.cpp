// Reading the listing: the buffer it streams through, blanks, comments and
// words.
#include "decode/lexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "decode/decoder.h"

namespace terevox::decoding {

std::string Text(const uint8_t* begin, const uint8_t* end) {
  const size_t n = std::min<size_t>(static_cast<size_t>(end - begin), 40);
  return std::string(reinterpret_cast<const char*>(begin), n) + (n < static_cast<size_t>(end - begin) ? "..." : "");
}
std::string Quoted(const uint8_t* begin, const uint8_t* end) { return "'" + Text(begin, end) + "'"; }

std::string Unexpected(uint8_t c) {
  if (c >= 33 && c < 127) return std::string("unexpected character '") + static_cast<char>(c) + "'";
  char text[40];
  std::snprintf(text, sizeof text, "unexpected byte 0x%02x", c);
  return text;
}

void Decoder::Refill() {
  const size_t keep = static_cast<size_t>(end_ - p_);
  base_ += static_cast<uint64_t>(p_ - buf_.get());
  std::memmove(buf_.get(), p_, keep);
  p_ = buf_.get();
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
    p_ = end_;
    if (eof_) return;
    Refill();
  }
}

void Decoder::SkipBlockComment() {
  const uint8_t* start = p_;
  const uint64_t line = line_, line_base = line_base_, offset = Offset(start);
  p_ += 2;
  for (;;) {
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

std::string_view Decoder::Word() {
  const uint8_t* s = p_;
  while (IsIdent(*p_)) ++p_;
  if (p_ == end_ && !eof_) Fail(s, "word too long");
  return {reinterpret_cast<const char*>(s), static_cast<size_t>(p_ - s)};
}

}  // namespace terevox::decoding
