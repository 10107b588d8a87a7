// The one result of every file operation and of a run: what failed and the
// errno of the failed call. Both front ends turn it into their message.
#pragma once

#include <cstdint>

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
};

struct FileResult {
  FileFailure failure = FileFailure::kNone;
  int error_number = 0;  // errno of the failed call
  bool ok() const { return failure == FileFailure::kNone; }
};

}  // namespace terevox
