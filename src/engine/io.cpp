/*
 * Serves reads from bytes in memory, and passes an input's ReadAt as a callable to ReadWithZeros
 * for zero-filled reads.
 */
#include "engine/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/zero_filled.h"
namespace terevox {

ssize_t MemoryInput::ReadAt(int64_t pos, uint8_t* out, size_t count) {
  if (pos < 0 || static_cast<uint64_t>(pos) >= bytes_.size()) return 0;
  // The check above keeps this subtraction from wrapping; 10 bytes read at 8 with count 5 give 2.
  const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(pos));
  std::memcpy(out, bytes_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

bool ReadZeroFilled(ListingInput& input, int64_t pos, uint8_t* out, size_t count, int& error) {
  return ReadWithZeros([&input](int64_t at, uint8_t* to, size_t n) { return input.ReadAt(at, to, n); }, pos, out,
                       count, error);
}

}  // namespace terevox
