// The listing writer: the frame (header, remark lines, LABEL line, end line)
// and the whole-file and block bodies, byte for byte in code page 437 with
// CR LF line ends. No screen, no terminal: it reads its options from a
// ProgramState and talks to the files through two small interfaces, so the
// screen program, the command line, the tests and the fuzzer share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "engine/state.h"

namespace terevox {

struct ListingDate {
  int month = 1;
  int day = 1;
  int year = 1970;
};

// The date of the listing's date line: the UTC date of SOURCE_DATE_EPOCH when
// that is set to a valid number of seconds (reproducible builds), otherwise
// today's local date.
ListingDate TodayForListing();

// Why a run stopped. A run never reads or writes through a file that failed
// to open and never reports a failed run as done.
enum class RunFailure : uint8_t {
  kNone,
  kOpenInput,     // the input could not be opened
  kInputNotFile,  // the input is a directory, FIFO, terminal, socket ...
  kSameFile,      // input and output are one file; nothing was truncated
  kCreateOutput,  // the output could not be created
  kReadInput,     // a read of the input failed
  kWriteOutput,   // a write failed (full disk ...)
};

struct RunResult {
  RunFailure failure = RunFailure::kNone;
  int error_number = 0;  // errno of the failed call
  bool ok() const { return failure == RunFailure::kNone; }
};

// Where the bytes come from. ReadAt fills up to `count` bytes from absolute
// position `pos` and returns how many it read (0 at the end of the input) or
// -1 with errno set.
class ListingInput {
 public:
  virtual ~ListingInput() = default;
  virtual ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) = 0;
};

// Where the listing goes. False (with errno set) when writing failed.
class ListingOutput {
 public:
  virtual ~ListingOutput() = default;
  virtual bool Write(const char* data, size_t count) = 0;
};

class FdInput : public ListingInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override;

 private:
  int fd_;
};

class FdOutput : public ListingOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  bool Write(const char* data, size_t count) override;

 private:
  int fd_;
};

class MemoryInput : public ListingInput {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override;

 private:
  std::string_view bytes_;
};

class StringOutput : public ListingOutput {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}
  bool Write(const char* data, size_t count) override {
    text_.append(data, count);
    return true;
  }

 private:
  std::string& text_;
};

// Writes the whole listing of an input of `length` bytes. `input_name` is the
// name for the input-name line, as typed (code page 437); the line shows it
// with a-z upper-cased, the caller's copy is left alone. Bytes that lie past
// the end of the input (block grids reaching past it, a file that shrank
// after its length was taken) are listed as 0.
RunResult WriteListing(const ProgramState& st, ListingInput& input, int64_t length, ListingOutput& output,
                       std::string_view input_name, const ListingDate& date);

// An opened input: its descriptor and its length, taken once at the start.
struct OpenedInput {
  int fd = -1;
  int64_t length = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

// Opens `path` for reading. Only regular files and block devices are taken;
// directories, FIFOs, terminals and sockets are refused without blocking.
RunResult OpenListingInput(const std::string& path, OpenedInput& in);

// The error number that refuses a file of this type as data: EISDIR for a
// directory, ENXIO for a FIFO or socket, ENODEV for any other device. The
// file windows and the run use the same, so the error box reads alike.
int NotDataError(unsigned mode);

// The length of the file `path` through a handle of its own (read-only, or
// for reading and writing), or -1 when it cannot be opened. Opened without
// blocking, so a FIFO cannot stop the caller; 64-bit, so files past 2 GiB
// show their real size.
int64_t FileLength(const std::string& path, bool read_write);
// Creates `path` for the listing, or cuts it to length 0, unless it is the
// input (same device and inode), which is refused before anything is cut.
RunResult CreateListingOutput(const std::string& path, const OpenedInput& in, int& fd);
// Refuses an already open output descriptor (standard output) that is the
// input file.
RunResult CheckNotSameFile(int out_fd, const OpenedInput& in);

// A whole run on named files: opens the input first (so a missing input
// never creates or cuts the output), creates the output, writes, closes.
RunResult ConvertFile(const ProgramState& st, const std::string& input_path, const std::string& output_path,
                      std::string_view input_name, const ListingDate& date);

// Whole-file line counts for an input of `length` bytes: CHECK full lines and
// REST values on the last, shorter line. Both 0 for an unknown type.
struct WholeFileCounts {
  int64_t CHECK = 0;
  int64_t REST = 0;
};
WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length);

// The exact size in bytes of the listing WriteListing writes for an input of
// `length` bytes, computed without writing it.
uint64_t ListingSize(const ProgramState& st, int64_t length, std::string_view input_name, const ListingDate& date);

}  // namespace terevox
