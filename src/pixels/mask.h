// Transparency as an AND mask beside the data: a sprite is drawn over a
// background with `screen AND mask OR data`. The mask is the block with
// every transparent pixel set to the largest value the layout's bits hold
// and every other pixel 0, packed by the same layout, so that each plane,
// packed byte or mode X plane gets its own mask bits; the data lists the
// transparent pixels as 0.
#pragma once

#include <cstdint>

#include "pixels/layout.h"

namespace terevox::pixels {

// A block's data followed by its mask, both through `base`.
class MaskedLayout final : public Layout {
 public:
  MaskedLayout(const Layout& base, int transparent) : base_(base), transparent_(transparent) {}

  std::string_view Name() const override { return base_.Name(); }
  int Bits() const override { return base_.Bits(); }
  int Colours() const override { return base_.Colours(); }
  int64_t LineBytes(int64_t width) const override { return base_.LineBytes(width); }
  int64_t BlockBytes(int64_t width, int64_t height) const override { return 2 * base_.BlockBytes(width, height); }
  // The data's lines, then the same lines again for the mask (from
  // mask_from on).
  BlockLines Lines(int64_t width, int64_t height) const override;
  bool Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
            PixelFault* fault = nullptr) const override;

 private:
  const Layout& base_;
  int transparent_;
};

}  // namespace terevox::pixels
