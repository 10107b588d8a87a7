// Decoding between named files: the listing is read front to back (a pipe
// will do); the bytes replace the output only once all of them are written.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "decode/decode.h"
#include "engine/files.h"
#include "engine/safe_write.h"
#include "engine/workers.h"

namespace terevox {

namespace {

constexpr int kPipeBytes = 1 << 20;  // the most an unprivileged process may ask for, by default

// The listing, read with an eye on the ending signals: once one has come,
// every read fails, which ends the decode at its next buffer, whichever
// thread reads. A read that could wait (a pipe, a terminal) waits in short
// steps, so that a signal also ends a decode of a listing that never comes.
class WatchedInput : public DecodeInput {
 public:
  WatchedInput(FdDecodeInput& input, int fd, EndingSignalHold& hold) : input_(input), fd_(fd), hold_(hold) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    for (;;) {
      if (Stopped()) return Cancelled();
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, kStepMs) != 0) break;  // readable, at its end, or an error that read reports
    }
    return input_.Read(out, count);
  }
  bool Positional(uint64_t& size) const override { return input_.Positional(size); }
  ssize_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    return Stopped() ? Cancelled() : input_.ReadAt(pos, out, count);
  }

 private:
  static constexpr int kStepMs = 50;
  static ssize_t Cancelled() {
    errno = ECANCELED;
    return -1;
  }
  bool Stopped() {
    if (stopped_) return true;
    std::lock_guard<std::mutex> lock(mutex_);  // the hold is asked by one thread at a time
    if (hold_.Arrived() != 0) stopped_ = true;
    return stopped_;
  }

  FdDecodeInput& input_;
  int fd_;
  EndingSignalHold& hold_;
  std::mutex mutex_;
  std::atomic<bool> stopped_ = false;
};

// --decompress: the listing's bytes are gathered, then their streams are
// unpacked and written; a stream cut short or broken is a fault of the
// listing's data.
DecodeResult DecodeUnpacked(DecodeInput& input, ListingOutput& output, const DecodeOptions& options) {
  DecodeResult missing;
  missing.file.failure = FileFailure::kLibrary;
  if (!compress::Loaded(options.decompress, missing.file.reason)) return missing;
  std::string packed;
  StringOutput gathered(packed);
  DecodeResult r = DecodeListing(input, gathered, options);
  if (!r.ok()) return r;
  std::vector<uint8_t> bytes;
  if (!compress::UnpackStreams(options.decompress, reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                               bytes)) {
    r.fault = true;
    r.message = "the data is not " + std::string(compress::FormatName(options.decompress)) +
                " streams behind their length words (a fault after " + std::to_string(bytes.size()) +
                " unpacked bytes)";
    return r;
  }
  r.bytes = bytes.size();
  if (!bytes.empty() && !output.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
    r.file = {FileFailure::kWriteOutput, errno};
  return r;
}

DecodeResult Failed(FileFailure failure, int error_number) {
  DecodeResult r;
  r.file = {failure, error_number};
  return r;
}

}  // namespace

DecodeResult DecodeFile(const std::string& listing_path, const std::string& output_path, const DecodeOptions& options) {
  const bool from_stdin = listing_path == "-";
  UniqueFd owned;
  if (!from_stdin) {
    owned = UniqueFd(open(listing_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (owned.get() < 0) return Failed(FileFailure::kOpenInput, errno);
  }
  const int in_fd = from_stdin ? STDIN_FILENO : owned.get();
  struct stat in_sb {};
  if (fstat(in_fd, &in_sb) != 0) return Failed(FileFailure::kOpenInput, errno);
  if (S_ISDIR(in_sb.st_mode)) return Failed(FileFailure::kInputNotFile, EISDIR);
  // Only a regular listing can be the output too.
  const dev_t dev = S_ISREG(in_sb.st_mode) ? in_sb.st_dev : 0;
  const ino_t ino = S_ISREG(in_sb.st_mode) ? in_sb.st_ino : 0;

  SafeWriteTarget target;
  target.path = output_path;
  target.to_standard_output = output_path == "-";
  target.input_dev = dev;
  target.input_ino = ino;
  target.wait_for_reader = true;
  DecodeResult r;
  const SafeWriteResult written = SafeWrite(target, [&](SafeOutput& out) {
    // A regular listing is read by the threads at once, from where standard
    // input stands.
    const off_t at = S_ISREG(in_sb.st_mode) && in_sb.st_size > 0 ? lseek(in_fd, 0, SEEK_CUR) : -1;
    FdDecodeInput input = at >= 0 && at <= in_sb.st_size ? FdDecodeInput(in_fd, static_cast<uint64_t>(at),
                                                                         static_cast<uint64_t>(in_sb.st_size - at))
                                                         : FdDecodeInput(in_fd);
    // A pipe hands over 64 KiB at a time unless asked for more: a larger
    // buffer takes fewer switches between the writer and this reader.
    if (S_ISFIFO(in_sb.st_mode)) fcntl(in_fd, F_SETPIPE_SZ, kPipeBytes);
    FdOutput output(out.fd());
    std::optional<WatchedInput> watched;
    if (out.hold() != nullptr) watched.emplace(input, in_fd, *out.hold());
    DecodeWork work;
    work.threads = DefaultDecodeThreads();
    if (out.positional() && MapsBest(out.fd())) work.mapped_fd = out.fd();
    DecodeInput& from = watched ? static_cast<DecodeInput&>(*watched) : input;
    r = options.decompress != compress::Format::kNone ? DecodeUnpacked(from, output, options)
                                                      : DecodeListing(from, output, options, work);
    if (r.ok() && input.Missing() > 0) {  // as a listing run: an error, and the output as it was
      r.file = {FileFailure::kInputShrank, EIO};
      r.file.missing = static_cast<int64_t>(input.Missing());
    }
    return r.ok();  // an unfinished output is discarded
  });
  if (!written.opened.ok()) {
    r.file = OpenFailure(written.opened);
    return r;
  }
  if (written.signalled) return Failed(FileFailure::kCancelled, ECANCELED);
  if (written.commit_error != 0) r.file = {FileFailure::kWriteOutput, written.commit_error};
  written.NoteLeft(r.file);
  return r;
}

}  // namespace terevox
