// What a listing's body and the preview read: a raw file's bytes, or a
// decoded picture's palette indices (one byte a pixel, its width to a line).
// Both are read by position; what lies before 0 or past the end reads as 0,
// as a block grid reaching beyond the input lists it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/rgb.h"
#include "picture/picture.h"
#include "pixels/grid.h"
#include "pixels/layout.h"

namespace terevox::pixels {

class Body {
 public:
  Body() = default;
  // A raw file's `length` bytes at an open descriptor the caller keeps.
  static Body File(int fd, int64_t length);
  // Bytes in memory taken as they are (no picture).
  static Body Memory(std::string_view bytes);
  // A decoded picture's indices and palette; `p` must outlive the body.
  static Body Indices(const picture::Picture& p);

  int64_t Length() const { return length_; }
  bool IsPicture() const { return line_width_ != 0; }
  // A picture's width: the line width its block listing and preview take
  // (MaxSize); 0 for raw bytes, whose lines are as MaxSize says.
  int64_t LineWidth() const { return line_width_; }
  // A picture's palette; empty for raw bytes.
  std::span<const Rgb> Palette() const { return palette_; }

  // Up to `count` bytes from `pos`: how many (0 at the end), or -1 with
  // errno set.
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) const;
  // Exactly `count` bytes from `pos`, 0 outside the body. False with
  // `error` set when a read failed.
  bool Read(int64_t pos, uint8_t* out, size_t count, int& error) const;

  // The rows of block `index` of `grid`: BlockSize_Y rows of BlockSize_X
  // indices, row y at rows + y * BlockSize_X.
  bool ReadBlockRows(const Grid& grid, int64_t index, uint8_t* rows, int& error) const;

 private:
  bool file_ = false;
  int fd_ = -1;             // a file's bytes, or
  std::string_view bytes_;  // bytes in memory
  int64_t length_ = 0;
  int64_t line_width_ = 0;
  std::span<const Rgb> palette_;
};

// What reading one block through a layout came to.
struct BlockResult {
  enum Failure : uint8_t { kNone, kRead, kPixel } failure = kNone;
  int error_number = 0;  // kRead: errno
  PixelFault fault;      // kPixel: the first pixel the layout cannot hold
  bool ok() const { return failure == kNone; }
};

// Block `index` of `grid` as `layout` lists it: layout.BlockBytes(BlockSize_X,
// BlockSize_Y) bytes into `out`; `rows` is scratch that keeps its size
// between calls.
BlockResult ReadBlock(const Body& body, const Grid& grid, const Layout& layout, int64_t index,
                      std::vector<uint8_t>& rows, uint8_t* out);

}  // namespace terevox::pixels
