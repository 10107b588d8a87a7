// File names: a name as typed on the screen (code page 437 bytes) -> the name
// to open on this system, and the split of a name into the parts the file
// box shows.
#pragma once

#include <cstdint>
#include <string>

namespace terevox {

// Converts to the locale's encoding (UTF-8) and expands a leading "~/" to the
// home directory. Relative names stay relative to the working directory.
std::string SystemPath(const char* typed);

// Which parts a split found.
enum : int16_t {
  SPLIT_EXTENSION = 2,
  SPLIT_FILENAME = 4,
};

// Splits a path at its last "/" into the name part (cut to 8 characters) and
// the extension with its point (cut to 4), as the file box shows them.
void SplitPath(const char* path, char (&file)[9], char (&ext)[5], int16_t& flags);

}  // namespace terevox
