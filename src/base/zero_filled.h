// A positional read with zeros where the source has no bytes: before its
// start and past its end, as a listing reads a grid that reaches outside
// its input.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/types.h>

namespace terevox {

// Reads `count` bytes from `pos` through `read_at(pos, out, count)`, a
// pread-like call (the bytes it read, 0 at the end, -1 with errno set).
// False, with the error number in `error`, on a failed read.
template <typename ReadAt>
bool ReadWithZeros(ReadAt&& read_at, int64_t pos, uint8_t* out, size_t count, int& error) {
  if (count == 0) return true;  // rows of no bytes: out may be null
  if (pos < 0) {
    const uint64_t before = static_cast<uint64_t>(-pos);
    const size_t zeros = before >= count ? count : static_cast<size_t>(before);
    std::memset(out, 0, zeros);
    out += zeros;
    count -= zeros;
    pos = 0;
  }
  while (count > 0) {
    const ssize_t got = read_at(pos, out, count);
    if (got < 0) {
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
