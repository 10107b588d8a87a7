// The one result of every file operation and of a run: what failed and the
// errno of the failed call. Both front ends turn it into their message.
#pragma once

#include <cstdint>
#include <string>

namespace terevox {

enum class FileFailure : uint8_t {
  kNone,
  kOpenInput,     // the input could not be opened
  kInputNotFile,  // the input is a directory, FIFO, terminal, socket ...
  kSameFile,      // input and output are one file; nothing was truncated
  kCreateOutput,  // the output could not be created
  kReadInput,     // a read of the input failed
  kWriteOutput,   // a write failed (full disk ...)
  kLength,        // the length of a file could not be taken
  kNoSpace,       // the listing would not fit its file system: nothing was created
  kInputShrank,   // the input ended before its length taken at the start
  kCancelled,     // stopped by the user between buffers; the old output stays
  kPastEnd,       // the part of the input asked for reaches past its end
  kPixel,         // a pixel's index is more than the layout's bits hold: `pixel`
  kMapEntry,      // a tile map's number does not fit its entry: `pixel` (x, y the grid place, colour the number)
  // The output exists, but its directory (`directory`) takes no temporary
  // file to replace it with: refused before anything was touched.
  kOutputDirectory,
  kStreamTooLong,  // a packed block is longer than its 16-bit length word holds: `needed`
  kLibrary,        // a library the run needs cannot be loaded: `reason`
};

// The first pixel a layout cannot hold: where it lies in the body (column
// and line), its colour, the bits it had, and the block it is in (the
// parallel writer keeps the first block's).
struct PixelProblem {
  int64_t x = 0, y = 0;
  int colour = 0;
  int bits = 0;
  int64_t block = 0;
};

struct FileResult {
  FileFailure failure = FileFailure::kNone;
  int error_number = 0;     // errno of the failed call
  uint64_t needed = 0;      // kNoSpace: the listing's size; kStreamTooLong: the stream's
  uint64_t available = 0;   // kNoSpace: the room on the output's file system
  int64_t missing = 0;      // kInputShrank: bytes listed as zeros
  PixelProblem pixel{};     // kPixel
  std::string directory{};  // kOutputDirectory
  std::string reason{};     // kLibrary: what cannot be done, and the loader's words
  // kInputShrank: the padded output was thrown away (a replaced or new
  // file stays as it was); false when it went out (a pipe, a terminal).
  bool discarded = false;
  // A compressed listing written: the bytes of its streams (length words
  // too) and what they unpack to.
  uint64_t packed = 0;
  uint64_t unpacked = 0;
  // A failed run's temporary file that could not be removed, and why: the
  // message names it, for the user to remove.
  std::string left_temporary{};
  int left_error = 0;
  bool ok() const { return failure == FileFailure::kNone; }
};

}  // namespace terevox
