// Every file position the block listing reads, straight from its loops:
// the slow, obvious answer that the preview's geometry is checked against.
#pragma once

#include <set>

#include "pixels/grid.h"

namespace terevox::testing {

inline std::set<int64_t> ListedPositions(const pixels::Grid& g) {
  std::set<int64_t> listed;
  for (int64_t v = 0; v < g.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < g.BlockNumber_X; ++z)
      for (int64_t y = 0; y < g.BlockSize_Y; ++y)
        for (int64_t i = 0; i < g.BlockSize_X; ++i)
          listed.insert(v * (g.BlockSize_Y + g.BlockSpace) * g.MaxSize + z * (g.BlockSize_X + g.BlockSpace) +
                        y * g.MaxSize + i);
  return listed;
}

}  // namespace terevox::testing
