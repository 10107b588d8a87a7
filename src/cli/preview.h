// --preview=TARGET: the block grid over the picture at 1:1, as a PNG file,
// or for "-" as half blocks on the terminal (a PNG when standard output is
// not a terminal).
#pragma once

#include <string>

#include "engine/state.h"
#include "picture/picture.h"

namespace terevox {

// Writes the preview of `input_path` (a picture file's bytes when `raw`);
// `decoded` is its picture when the caller has decoded it already. Returns
// the exit status (0 done, 1 a file error, with one line on standard error).
int WritePreview(const ListingOptions& options, const std::string& input_path, const std::string& target, bool raw,
                 const picture::Picture* decoded);

}  // namespace terevox
