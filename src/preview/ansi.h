// The half-block view as terminal text, as image viewers in a terminal draw
// pictures: one line of upper half blocks per two pixel rows, each cell's
// foreground the top pixel and its background the bottom pixel.
#pragma once

#include <string>
#include <vector>

#include "preview/view.h"

namespace terevox::preview {

// How many colours the terminal shows.
enum class ColourDepth : uint8_t { k24Bit, k256, k16 };

// `rows` lines of `cols` cells, each line ending with the colours reset and
// a line feed. A colour is sent only where it changes along the line.
std::string AnsiLines(const std::vector<HalfCell>& cells, int cols, int rows, ColourDepth depth);

}  // namespace terevox::preview
