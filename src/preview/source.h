// What the preview shows of an input file: its bytes as palette indices and
// the palette they index, the VGA's default for a raw file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "preview/colour.h"

namespace terevox::preview {

struct Source {
  OpenedInput file;
  std::unique_ptr<ListingInput> bytes;
  int64_t length = 0;
  std::vector<Rgb> palette;
};

// Opens `path` by `rule`; on failure `source` is left empty.
FileResult OpenSource(const std::string& path, InputRule rule, Source& source);

// No input file: nothing but the grid, over colour 0.
void EmptySource(Source& source);

}  // namespace terevox::preview
