
/*
 * Reads bytes by position from either an open descriptor or memory, and cuts grid blocks out of
 * them. ReadAt asks whichever source the body holds, and Read goes through ReadWithZeros to fill
 * in what the source does not have. ReadBlockRows calls Read once a row, and ReadBlock hands those
 * rows to the layout. A body owns neither its descriptor nor its bytes, so both must outlive it.
 */
#include "pixels/body.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/zero_filled.h"

namespace terevox::pixels {

Body Body::File(int fd, int64_t length) {
  Body body;
  body.file_ = true;
  body.fd_ = fd;
  body.length_ = length;
  return body;
}

Body Body::Memory(std::string_view bytes) {
  Body body;
  body.bytes_ = bytes;
  body.length_ = static_cast<int64_t>(bytes.size());
  return body;
}

Body Body::Indices(const picture::Picture& p) {
  Body body = Memory(std::string_view(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size()));
  body.line_width_ = p.width;
  body.palette_ = p.palette;
  return body;
}

ssize_t Body::ReadAt(int64_t pos, uint8_t* out, size_t count) const {
  if (file_) {
    for (;;) {
      const ssize_t got = pread(fd_, out, count, static_cast<off_t>(pos));
      // A signal can interrupt pread before it has read a byte; then it is simply tried again.
      // Other errors and short counts go back to the caller.
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  // The sign is tested first, since a negative position cast to unsigned would become a huge one.
  if (pos < 0 || static_cast<uint64_t>(pos) >= bytes_.size()) return 0;
  const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(pos));
  std::memcpy(out, bytes_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

bool Body::Read(int64_t pos, uint8_t* out, size_t count, int& error) const {
  return ReadWithZeros([this](int64_t at, uint8_t* to, size_t n) { return ReadAt(at, to, n); }, pos, out, count,
                       error);
}

bool Body::ReadBlockRows(const Grid& grid, int64_t index, uint8_t* rows, int& error) const {
  // A negative width cast to size_t would ask for an enormous read.
  if (grid.BlockSize_X <= 0) return true;
  const auto width = static_cast<size_t>(grid.BlockSize_X);
  for (int64_t y = 0; y < grid.BlockSize_Y; ++y, rows += width)
    if (!Read(grid.RowStart(index, y), rows, width, error)) return false;
  return true;
}

BlockResult ReadBlock(const Body& body, const Grid& grid, const Layout& layout, int64_t index,
                      std::vector<uint8_t>& rows, uint8_t* out) {
  BlockResult result;
  // Negative sizes become 0, so that the product below cannot wrap to a huge resize.
  const int64_t width = std::max<int64_t>(0, grid.BlockSize_X), height = std::max<int64_t>(0, grid.BlockSize_Y);
  if (layout.RowsAsTheyAre()) {
    // The rows are the block's bytes: read them straight into place.
    if (!body.ReadBlockRows(grid, index, out, result.error_number)) result.failure = BlockResult::kRead;
    return result;
  }
  rows.resize(static_cast<size_t>(width * height));
  if (!body.ReadBlockRows(grid, index, rows.data(), result.error_number)) {
    result.failure = BlockResult::kRead;
    return result;
  }
  if (!layout.Pack(rows.data(), width, width, height, out, &result.fault)) result.failure = BlockResult::kPixel;
  return result;
}

}  // namespace terevox::pixels
