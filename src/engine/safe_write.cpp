#include "engine/safe_write.h"

#include <cerrno>
#include <optional>
#include <unistd.h>

#include "engine/mapped_window.h"

namespace terevox {

bool SignalWatch::Continue(uint64_t done) {
  if (out_.Stopped()) return false;
  return progress_ == nullptr || progress_->Continue(done);
}

FileResult OpenFailure(const OutputOpenResult& r) {
  switch (r.status) {
    case OutputOpenResult::kOpened: return {};
    case OutputOpenResult::kSameFile: return {FileFailure::kSameFile, EBUSY};
    case OutputOpenResult::kNoSpace: {
      FileResult result{FileFailure::kNoSpace, ENOSPC};
      result.needed = r.needed;
      result.available = r.available;
      return result;
    }
    case OutputOpenResult::kDirectoryLocked: {
      FileResult result{FileFailure::kOutputDirectory, r.error_number};
      result.directory = r.directory;
      return result;
    }
    case OutputOpenResult::kFailed: break;
  }
  return {FileFailure::kCreateOutput, r.error_number};
}

SafeWriteResult SafeWrite(const SafeWriteTarget& target, const std::function<bool(SafeOutput&)>& write) {
  SafeWriteResult result;
  // Emplaced by Open just before the temporary file is created; resent
  // (ending the program) when it goes, after the clean-up. Declared before
  // `file`, which removes an unfinished temporary file first when both go.
  std::optional<EndingSignalHold> hold;
  OutputFile file;
  result.opened = target.to_standard_output
                      ? file.Adopt(STDOUT_FILENO, target.input_dev, target.input_ino)
                      : file.Open(target.path, target.input_dev, target.input_ino, target.size,
                                  {.wait_for_reader = target.wait_for_reader, .hold = &hold});
  if (!result.opened.ok()) return result;
  SafeOutput out(file, hold ? &*hold : nullptr);
  bool complete = false;
  {
    // Whatever thread writes, this one too (a frame, a last buffer).
    std::optional<FileSizeSignalHold> file_size;
    std::optional<BusErrorCatch> bus;
    if (file.positional()) {
      file_size.emplace();
      bus.emplace();
    }
    complete = write(out);
  }
  if (hold && hold->Arrived() != 0) {
    file.Discard();
    hold->Resend();
    result.signalled = true;
    return result;
  }
  if (complete)
    result.commit_error = file.Commit();
  else
    file.Discard();
  result.left_temporary = file.left();
  result.left_error = file.left_error();
  return result;
}

}  // namespace terevox
