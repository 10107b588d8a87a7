// How a block's rows of palette indices become the bytes a listing holds.
// A layout is defined on one block of `width` x `height` pixels; blocks
// follow each other as the grid orders them. Chunky (one byte a pixel, the
// index as it is) is what VGA mode 13h draws and today's only layout;
// packed bits, bitplanes, mode X, CGA banks and console tiles are each one
// more implementation of this interface.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace terevox::pixels {

// A pixel whose index the layout cannot hold: where it lies in its block
// and its colour.
struct PixelFault {
  int64_t x = 0;
  int64_t y = 0;
  int colour = 0;
};

// A run of lines of a block's listing that hold the same number of bytes.
struct LineRun {
  int64_t lines = 0;
  int64_t bytes = 0;
};

// How a block's bytes are cut into the listing's lines, in order: one run for
// most layouts; mode X has one a plane, as its planes' rows differ in length
// when the width is not a multiple of 4. A block with its AND mask has its
// data's runs, then the mask's from `mask_from` on (0: no mask).
struct BlockLines {
  std::array<LineRun, 8> runs{};
  int count = 0;
  int mask_from = 0;
  int64_t Bytes() const {
    int64_t n = 0;
    for (int i = 0; i < count; ++i) n += runs[static_cast<size_t>(i)].lines * runs[static_cast<size_t>(i)].bytes;
    return n;
  }
};

class Layout {
 public:
  virtual ~Layout() = default;

  // "chunky".
  virtual std::string_view Name() const = 0;
  // Bits a pixel: 8 for chunky.
  virtual int Bits() const { return 8; }
  // Colours an index can name: 256 for chunky, 2^bits for a packed layout.
  virtual int Colours() const = 0;

  // Bytes one line of a block's listing holds: a row of `width` pixels for
  // chunky; one plane's row for a planar layout (the longest, where they
  // differ). Every such line starts on a byte boundary.
  virtual int64_t LineBytes(int64_t width) const = 0;
  // Bytes a whole block of `width` x `height` pixels becomes.
  virtual int64_t BlockBytes(int64_t width, int64_t height) const = 0;
  // The lines a block of `width` x `height` pixels is listed as; their bytes
  // add up to BlockBytes. By default lines of LineBytes(width) each.
  virtual BlockLines Lines(int64_t width, int64_t height) const;

  // Turns the block's `height` rows of `width` indices (row y at
  // rows + y * stride) into BlockBytes(width, height) bytes at `out`. False
  // when a pixel's index does not fit, with `fault` (when given) naming the
  // first one in row order; `out` is then undefined. Blocks whose indices
  // differ pack into bytes that differ (--unique compares blocks by their
  // indices for that reason).
  virtual bool Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
                    PixelFault* fault = nullptr) const = 0;

  // The block's bytes are its rows as they are (chunky): a writer may list
  // each row straight from the body and skip Pack.
  virtual bool RowsAsTheyAre() const { return false; }
};

// One byte a pixel: each row's indices as they are.
class ChunkyLayout final : public Layout {
 public:
  std::string_view Name() const override { return "chunky"; }
  int Colours() const override { return 256; }
  int64_t LineBytes(int64_t width) const override { return width > 0 ? width : 0; }
  int64_t BlockBytes(int64_t width, int64_t height) const override;
  bool Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
            PixelFault* fault = nullptr) const override;
  bool RowsAsTheyAre() const override { return true; }
};

// The default layout, shared: layouts hold no state.
const Layout& Chunky();

}  // namespace terevox::pixels
