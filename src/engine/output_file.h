// Where a listing goes, so that a failed, cancelled or killed run never costs
// the previous output. A regular file (or a name not taken yet) is replaced
// only by a whole listing: it is written to a temporary file beside it and
// renamed over it after the last byte, and an unfinished temporary file is
// removed. A file whose directory takes no temporary file is not written at
// all: written in place, a failed or killed run would cost it. Anything else
// (standard output, a pipe, a terminal, a character device) is written
// directly, and so is a name for a descriptor the program holds open for
// writing (/dev/stdout, /dev/fd/N, /proc/self/fd/N): through that
// descriptor, so that `>> log` appends. Both front ends use this.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace terevox {

// What Open found or why it refused.
struct OutputOpenResult {
  enum Status : uint8_t {
    kOpened,
    kSameFile,  // the output is the input file (through a link, too)
    kNoSpace,   // a regular output would need more than its file system has free
    kFailed,    // open, create or stat failed: error_number tells why
    // The output exists but its directory takes no temporary file
    // (`directory`, error_number why): refused, the old file untouched.
    kDirectoryLocked,
  };
  Status status = kFailed;
  int error_number = 0;
  uint64_t needed = 0;     // kNoSpace: the listing's size
  uint64_t available = 0;  // kNoSpace: free bytes for this user
  std::string directory{};  // kDirectoryLocked
  bool ok() const { return status == kOpened; }
};

// Holds back the ending signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) while a
// run writes a temporary file, so that the run can stop between buffers and
// remove it. Threads started meanwhile inherit the mask. After the run has
// cleaned up, Resend() ends the program with the signal that came, through
// whatever handler was installed (the terminal's, which gives the terminal
// back, or the default).
class EndingSignalHold {
 public:
  EndingSignalHold();
  ~EndingSignalHold();
  EndingSignalHold(const EndingSignalHold&) = delete;
  EndingSignalHold& operator=(const EndingSignalHold&) = delete;

  // The ending signal that has arrived, or 0. Never waits.
  int Arrived();
  // Restores the signal mask and, when a signal was taken, sends it again.
  void Resend();

 private:
  sigset_t old_{};
  int fd_ = -1;
  int taken_ = 0;
  bool active_ = false;
};

// A file size limit (ulimit -f) reached is an EFBIG from the write, reported
// as any write failure, not a SIGXFSZ that ends the program with the
// temporary file left. Held on this thread and on the threads started
// meanwhile (which take the mask), where it stays with the thread that
// wrote; this thread's is taken back before the mask is restored.
class FileSizeSignalHold {
 public:
  FileSizeSignalHold();
  ~FileSizeSignalHold();
  FileSizeSignalHold(const FileSizeSignalHold&) = delete;
  FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

 private:
  sigset_t set_{}, old_{};
};

class OutputFile {
 public:
  struct Options {
    // A FIFO without a reader: wait for one (as `cat > fifo` does) instead of
    // failing with ENXIO.
    bool wait_for_reader = false;
    // Emplaced just before a temporary file is created, so that no ending
    // signal can come between its creation and the run's hold; left empty
    // for an output written directly (a FIFO open that waits stays
    // interruptible).
    std::optional<EndingSignalHold>* hold = nullptr;
  };

  OutputFile() = default;
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` for a listing of `size` bytes. A symbolic link is followed:
  // the file it names is replaced and the link stays. Refuses the input
  // (`input_dev`, `input_ino`) and, before anything is created, a regular
  // output whose file system lacks the room.
  OutputOpenResult Open(const std::string& path, dev_t input_dev, ino_t input_ino, uint64_t size,
                        const Options& options);
  // Takes a descriptor that is open already (standard output) for direct
  // writing; it is not closed here. Refuses the input file.
  OutputOpenResult Adopt(int fd, dev_t input_dev, ino_t input_ino);

  int fd() const { return fd_; }
  // True when the listing goes to a fresh regular file of which nothing else
  // is read: it can be written at any offset, in any order.
  bool positional() const { return !temp_path_.empty(); }

  // Ends a complete listing: closes the file and, for a replaced output,
  // renames the temporary file over it. 0 or the error number; on an error
  // the temporary file is gone and the old output is as it was.
  int Commit();
  // Ends an unfinished listing: closes, removes the temporary file.
  void Discard();
  // A temporary file that Commit or Discard could not remove, and why (else
  // empty and 0): it is left for the user, and the message names it.
  const std::string& left() const { return left_path_; }
  int left_error() const { return left_error_; }

 private:
  int fd_ = -1;
  bool owned_ = false;     // fd_ is ours to close
  std::string temp_path_;  // set while a temporary file exists
  std::string target_;     // what the temporary file replaces
  std::string left_path_;
  int left_error_ = 0;
  void Remove();
};

// Free bytes for an unprivileged writer on the file system of `dir`, or
// UINT64_MAX when that cannot be asked or the file system gives no sizes.
uint64_t FreeSpace(const std::string& dir);

// "40.1 PiB": a size for a message, in the largest binary unit that keeps it
// at 1 or more.
std::string SizeText(uint64_t bytes);

}  // namespace terevox
