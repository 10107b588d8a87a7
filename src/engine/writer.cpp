#include "engine/writer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <system_error>

#include "engine/workers.h"

namespace terevox {

// A regular file on one CPU took 7 % less time written here than by the
// writer thread (0.158 s against 0.170 s for a 369 MB listing on tmpfs), on
// two CPUs 8 %, and on ext4 5 % (its buffers reach the writer from another
// CPU's cache).
BufferedWriter::BufferedWriter(ListingOutput& out, RunObserver* observer)
    : out_(out), observer_(observer), no_thread_(out.CopiesAtOnce()) {
  for (auto& b : buffers_) b.reset(new char[kSize + kSlack]);
}

void BufferedWriter::Put(const char* data, size_t count) {
  while (count > 0) {
    if (used_ == kSize) Flush();
    const size_t n = std::min(count, kSize - used_);
    std::memcpy(buffers_[fill_].get() + used_, data, n);
    used_ += n;
    data += n;
    count -= n;
  }
}

void BufferedWriter::Flush() {
  if (used_ == 0) return;
  done_ += used_;
  if (observer_ != nullptr && error_ == 0 && !observer_->Continue(done_)) {
    stopped_ = true;
    error_ = ECANCELED;
  }
  // Flush empties the buffer even after an error. If used_ stayed at kSize, Put would copy 0 bytes
  // and loop forever.
  if (error_ != 0 && !writer_.joinable()) {
    used_ = 0;
    return;
  }
  if (!writer_.joinable() && !no_thread_) StartWriter();
  if (no_thread_) {
    if (error_ == 0 && !out_.Write(buffers_[fill_].get(), used_)) error_ = errno != 0 ? errno : EIO;
    used_ = 0;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // At most three of the four buffers are queued, so the next fill_ is never one the writer still
  // reads.
  changed_.wait(lock, [this] { return queued_ < kBuffers - 1; });
  if (error_ == 0) {
    sizes_[fill_] = used_;
    ++queued_;
    changed_.notify_all();
    fill_ = (fill_ + 1) % kBuffers;
  }
  used_ = 0;
}

void BufferedWriter::Finish() {
  if (!writer_.joinable()) {
    if (used_ > 0 && error_ == 0 && !out_.Write(buffers_[fill_].get(), used_)) error_ = errno != 0 ? errno : EIO;
    used_ = 0;
    return;
  }
  Flush();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ == 0; });
    stop_ = true;
    changed_.notify_all();
  }
  writer_.join();
}

// The writer runs with every signal blocked, so that signals (window size,
// terminal stop, ending signals) keep reaching the main thread only. When no
// thread can be started (a process limit, a pids cgroup) the buffers are
// written here, one after the other.
void BufferedWriter::StartWriter() {
  std::optional<std::thread> writer = StartMaskedThread([this] { WriterLoop(); }, ThreadSignals::kNone);
  if (writer) writer_ = std::move(*writer);
  else no_thread_ = true;
}

void BufferedWriter::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return queued_ > 0 || stop_; });
    if (queued_ == 0) return;
    // With fill_ 1 and queued_ 3 this gives 2, then 3 and 0; adding kBuffers keeps it from going
    // negative.
    const int oldest = (fill_ - queued_ + kBuffers) % kBuffers;
    const size_t size = sizes_[oldest];
    const bool skip = error_ != 0;
    lock.unlock();
    const bool ok = skip || out_.Write(buffers_[oldest].get(), size);
    // Saved at once, before locking can change errno.
    const int write_error = errno;
    lock.lock();
    if (!ok) error_ = write_error != 0 ? write_error : EIO;
    --queued_;
    changed_.notify_all();
  }
}

}  // namespace terevox
