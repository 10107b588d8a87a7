// The distinct blocks the preview marks while each block is listed once:
// found for one grid, layout and mirroring over a source and kept while
// they stay the same, so that a redraw (a cursor step, a pan, a zoom) does
// not find them again.
#pragma once

#include <optional>

#include "pixels/body.h"
#include "pixels/grid.h"
#include "pixels/layouts.h"
#include "pixels/unique.h"

namespace terevox::preview {

class Repeats {
 public:
  // The distinct blocks of `body` for these options, found again only when
  // one of them changed since the last call; empty when the body cannot be
  // read or a pixel does not fit the layout (the listing says so).
  const pixels::TileSet& Of(const pixels::Body& body, const pixels::Grid& grid, const pixels::LayoutSpec& layout,
                            bool flips);

 private:
  struct Key {
    pixels::Grid grid;
    pixels::LayoutSpec layout;
    bool flips = false;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key_;
  pixels::TileSet set_;
};

}  // namespace terevox::preview
