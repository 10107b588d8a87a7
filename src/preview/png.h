// The preview as a PNG at 1:1: 8-bit RGB, one canvas pixel per PNG pixel,
// written line by line (only one line is held).
#pragma once

#include <optional>
#include <string>

#include "engine/writer.h"
#include "preview/canvas.h"

namespace terevox::preview {

struct PngResult {
  enum Failure : uint8_t { kNone, kTooLarge, kInput, kOutput, kStopped } failure = kNone;
  int error_number = 0;  // errno of a failed read or write, else 0
  std::string reason;    // one line without file name
  bool ok() const { return failure == kNone; }
};

// Why the canvas is too large to write or draw whole (more than
// kMaxCanvasPixels pixels), or nothing.
std::optional<std::string> TooLarge(const Canvas& canvas);

// Refuses canvases that are TooLarge before writing. `watch`, when given,
// is asked between lines (with the lines written) whether to go on.
PngResult WritePng(Canvas& canvas, int fd, RunObserver* watch = nullptr);

}  // namespace terevox::preview
