// Small text files the front ends read and write whole: recipes and
// dependency files.
#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

namespace terevox {

// The file's bytes into `text`; 0, or the error number of the failed call
// (EFBIG past `limit` bytes: a device that never ends is no text file).
int ReadTextFile(const std::string& path, std::string& text, size_t limit);

// Replaces `path` with `text` through the safe write: a failed write leaves
// the old file as it was.
FileResult WriteTextFile(const std::string& path, std::string_view text);

}  // namespace terevox
