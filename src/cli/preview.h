// --preview=TARGET: the block grid over the picture at 1:1, as a PNG file,
// or for "-" as half blocks on the terminal (a PNG when standard output is
// not a terminal).
#pragma once

#include <string>

#include "cli/options.h"
#include "picture/picture.h"

namespace terevox {

// Writes the preview of the command line's input to its --preview target
// (a picture file's bytes with --raw); `decoded` is its picture when the
// caller has decoded it already. Returns the exit status (0 done, 1 a file
// error, 2 a --maxsize that is not the picture's width, with one line on
// standard error).
int WritePreview(const ParsedCommandLine& cmd, const picture::Picture* decoded);

}  // namespace terevox
