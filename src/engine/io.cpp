/*
 * Copies bytes out of a memory view, and turns any input's short reads into a completely filled
 * buffer by looping and zero padding.
 */
#include "engine/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace terevox {

ssize_t MemoryInput::ReadAt(int64_t pos, uint8_t* out, size_t count) {
  if (pos < 0 || static_cast<uint64_t>(pos) >= bytes_.size()) return 0;
  const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(pos));
  std::memcpy(out, bytes_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

bool ReadZeroFilled(ListingInput& input, int64_t pos, uint8_t* out, size_t count, int& error) {
  if (count == 0) return true;  // rows of no bytes: out may be null
  if (pos < 0) {
    // For pos -4 and count 10, four zeros come first and six bytes are read from position 0.
    const uint64_t before = static_cast<uint64_t>(-pos);
    const size_t zeros = before >= count ? count : static_cast<size_t>(before);
    std::memset(out, 0, zeros);
    out += zeros;
    count -= zeros;
    pos = 0;
  }
  while (count > 0) {
    const ssize_t got = input.ReadAt(pos, out, count);
    if (got < 0) {
      // An errno of 0 becomes EIO, so a failed read reports a nonzero error.
      error = errno != 0 ? errno : EIO;
      return false;
    }
    if (got == 0) {
      std::memset(out, 0, count);
      return true;
    }
    out += got;
    count -= static_cast<size_t>(got);
    pos += got;
  }
  return true;
}

}  // namespace terevox
