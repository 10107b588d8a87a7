/*
 * Keeps one result with the key it was found for. The body is not part of the key, so one Repeats
 * must serve one body only.
 */
#include "preview/repeats.h"

#include <string>

namespace terevox::preview {

const pixels::TileSet& Repeats::Of(const pixels::Body& body, const pixels::Grid& grid,
                                   const pixels::LayoutSpec& layout, bool flips) {
  const Key key{grid, layout, flips};
  if (key_ == key) return set_;
  // Stored before the search, so that a failed one is remembered too, as an empty set, and not
  // repeated at each redraw.
  key_ = key;
  set_ = {};
  std::string bytes(static_cast<size_t>(body.Length()), '\0');
  int error = 0;
  pixels::TileFault fault;
  if (!body.Read(0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), error) ||
      !pixels::FindTiles(bytes, grid, pixels::LayoutFor(layout), flips, set_, fault))
    set_ = {};
  return set_;
}

}  // namespace terevox::preview
