// A file name as typed on the screen (code page 437 bytes) -> the name to
// open on this system.
#pragma once

#include <string>

namespace terevox {

// Converts to the locale's encoding (UTF-8) and expands a leading "~/" to the
// home directory. Relative names stay relative to the working directory.
std::string SystemPath(const char* typed);

}  // namespace terevox
