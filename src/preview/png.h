// The preview as a PNG at 1:1: 8-bit RGB, one canvas pixel per PNG pixel,
// written line by line (only one line is held).
#pragma once

#include <string>

#include "preview/canvas.h"

namespace terevox::preview {

struct PngResult {
  enum Failure : uint8_t { kNone, kTooLarge, kInput, kOutput } failure = kNone;
  int error_number = 0;  // errno of a failed read or write, else 0
  std::string reason;    // one line without file name
  bool ok() const { return failure == kNone; }
};

// Refuses canvases of more than kMaxCanvasPixels pixels before writing.
PngResult WritePng(Canvas& canvas, int fd);

}  // namespace terevox::preview
