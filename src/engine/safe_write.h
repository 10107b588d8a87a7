// The one way an output is written, whatever writes it (a listing, the bytes
// of --decode, a preview PNG): so that a failed, cancelled or killed run
// never costs the previous output, every guard is set up here once, in the
// order that leaves no gap:
//   - the ending signals are held from just before the temporary file is
//     created, so that the write can stop between buffers and the file goes
//     before the signal ends the program;
//   - SIGXFSZ is held while a fresh file is written, so that a file size
//     limit is an EFBIG from the write, not the end of the program;
//   - a mapped window's SIGBUS (the file system filled up) is caught;
//   - a complete write is committed (renamed over the target), anything
//     else discarded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "engine/output_file.h"
#include "engine/result.h"
#include "engine/writer.h"

namespace terevox {

// Follows a run: the output's size once it is known, then how far it is.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  virtual void Start(uint64_t total) = 0;
  // False cancels the run (kCancelled; the old output stays).
  virtual bool Continue(uint64_t done) = 0;
};

// Where the output goes.
struct SafeWriteTarget {
  std::string path;  // not read when to_standard_output
  bool to_standard_output = false;
  // The input, which the output may not be (0, 0: none to refuse).
  dev_t input_dev = 0;
  ino_t input_ino = 0;
  // The output's size when known (a regular target lacking the room is
  // refused before anything is created); 0 when not.
  uint64_t size = 0;
  bool wait_for_reader = false;  // a FIFO waits for a reader, as `cat > fifo`
};

// What the write callback writes into.
class SafeOutput {
 public:
  SafeOutput(OutputFile& file, EndingSignalHold* hold) : file_(file), hold_(hold) {}
  int fd() const { return file_.fd(); }
  // A fresh regular file of which nothing else is read: it can be written
  // at any offset, in any order, also through mapped windows.
  bool positional() const { return file_.positional(); }
  // The hold of the ending signals, or null for an output written directly
  // (a pipe, a terminal: a signal ends the program as it comes).
  EndingSignalHold* hold() const { return hold_; }
  // An ending signal has come: the write should stop at its next buffer.
  bool Stopped() const { return hold_ != nullptr && hold_->Arrived() != 0; }

 private:
  OutputFile& file_;
  EndingSignalHold* hold_;
};

// Stops a run between buffers when an ending signal has come, or when the
// run's own progress says so.
class SignalWatch : public RunObserver {
 public:
  explicit SignalWatch(const SafeOutput& out, RunProgress* progress = nullptr) : out_(out), progress_(progress) {}
  bool Continue(uint64_t done) override;

 private:
  const SafeOutput& out_;
  RunProgress* progress_;
};

struct SafeWriteResult {
  OutputOpenResult opened;  // not ok(): nothing was written, nothing touched
  // An ending signal came: the output was discarded and the signal sent
  // again (which ends the program unless a handler returns).
  bool signalled = false;
  // The write called it complete and committing it failed (the temporary
  // file is gone, the old output as it was): the error number, else 0.
  int commit_error = 0;
  // The temporary file that could not be removed after all, and why.
  std::string left_temporary;
  int left_error = 0;
  // Puts that into a run's result.
  void NoteLeft(FileResult& result) const {
    result.left_temporary = left_temporary;
    result.left_error = left_error;
  }
};

// Why the output could not be opened, as a run's result (none when it was).
FileResult OpenFailure(const OutputOpenResult& opened);

// Opens `target` and runs `write` into it with every guard above; `write`
// returns true for a complete output (committed) and false for one that
// failed (discarded).
SafeWriteResult SafeWrite(const SafeWriteTarget& target, const std::function<bool(SafeOutput&)>& write);

}  // namespace terevox
