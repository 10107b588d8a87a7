// Every file operation of both front ends: which files may serve as the
// input or the output, creating the output, and a file's length. Each returns
// a FileResult; none blocks on a FIFO or a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "engine/io.h"
#include "engine/result.h"

namespace terevox {

// An open descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();
  // Closes now; the errno of a failed close (data not written), or 0.
  int Close();

 private:
  int fd_ = -1;
};

// Clears O_NONBLOCK: a file opened without blocking (a FIFO must not stop
// the open) is then read or written as usual.
void SetBlocking(int fd);

// Which inputs a run takes.
enum class InputRule : uint8_t {
  kFileOrDevice,  // regular files and block devices (the screen program)
  kRegularFile,   // regular files only (the command line: build scripts convert files)
};

// An opened input: its descriptor and its length, taken once at the start.
struct OpenedInput {
  UniqueFd fd;
  int64_t length = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

// Opens `path` for reading. Directories, FIFOs, terminals, sockets and other
// files that the rule does not take are refused (kInputNotFile, with the
// error number of NotDataError). A regular file that reports a size of 0
// but has bytes (procfs, sysfs) is read to its end once, into memory, and
// its length is what it held; past 64 MiB it is refused (EFBIG).
FileResult OpenInput(const std::string& path, InputRule rule, OpenedInput& in);

// The output window's test open: the file can be created (it is, if it does
// not exist) or written; an existing file is left as it is, for the run
// replaces it only with a whole listing. Never the accepted input
// `input_path` (empty: none accepted yet), never something a listing cannot
// be written into whole (a directory, FIFO, socket or terminal).
FileResult AcceptOutput(const std::string& path, const std::string& input_path);

// Whether two outputs of one run, `a` and `b`, would be written into one
// regular file, so that the second would replace the first: one existing
// regular file under both names (through links too), or, while neither
// exists, one name in one directory (a link to a name not there yet
// counts as that name). Devices (/dev/null) are never such.
bool SameOutputFile(const std::string& a, const std::string& b);

// The length in bytes of the file `path` (64-bit, so files past 2 GiB show
// their real size; a file that reports no size, what OpenInput reads of
// it); kLength when it cannot be taken.
FileResult FileLength(const std::string& path, int64_t& length);

// The error number that refuses a file of this type as data: EISDIR for a
// directory, ENXIO for a FIFO or socket, ENODEV for any other device. The
// file windows and the run use the same, so the error box reads alike.
int NotDataError(unsigned mode);

class FdInput : public ListingInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override;

 private:
  int fd_;
};

class FdOutput : public ListingOutput {
 public:
  explicit FdOutput(int fd);
  bool Write(const char* data, size_t count) override;
  bool CopiesAtOnce() const override { return regular_; }

 private:
  int fd_;
  bool regular_;  // a regular file
};

}  // namespace terevox
