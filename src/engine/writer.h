// The buffered output of a listing. The listing goes out through large
// buffers written with few calls. While filled buffers are written (the
// kernel's copy costs as much as the formatting), the next ones are filled: a
// writer thread takes the full buffers from a small ring in order. A listing
// that fits one buffer is written directly, without a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/io.h"

namespace terevox {

// Watches a run: told between buffers how much of the listing is formatted,
// it may stop the run there (a cancel, an ending signal).
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // False stops the run.
  virtual bool Continue(uint64_t done) = 0;
};

class BufferedWriter {
 public:
  static constexpr size_t kSize = size_t{256} << 10;
  static constexpr int kBuffers = 4;
  // Room that a Reserve may ask for beyond what it fills (8-byte stores).
  static constexpr size_t kSlack = 16;

  explicit BufferedWriter(ListingOutput& out, RunObserver* observer = nullptr);
  ~BufferedWriter() { Finish(); }
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // A pointer with room for `count` bytes (count <= kSize); Commit ends it.
  char* Reserve(size_t count) {
    if (used_ + count > kSize) Flush();
    return buffers_[fill_].get() + used_;
  }
  void Commit(char* end) { used_ = static_cast<size_t>(end - buffers_[fill_].get()); }
  // What the current buffer still takes before the next Reserve flushes it.
  size_t Room() const { return kSize - used_; }

  void Put(const char* data, size_t count);
  void Put(std::string_view s) { Put(s.data(), s.size()); }

  // Queues the filled buffer for the writer and goes on with the next one,
  // waiting only while every other buffer is still queued.
  void Flush();
  // Writes what is left and waits until everything is written.
  void Finish();

  // A failed write or a stop: the bodies end their loops.
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  bool stopped() const { return stopped_; }

 private:
  void StartWriter();
  void WriterLoop();

  ListingOutput& out_;
  RunObserver* observer_;
  uint64_t done_ = 0;
  bool stopped_ = false;
  bool no_thread_;  // written here: an output that copies at once, or no writer thread could start
  std::unique_ptr<char[]> buffers_[kBuffers];
  size_t sizes_[kBuffers] = {};
  int fill_ = 0;  // the buffer being filled; the queued ones precede it
  size_t used_ = 0;

  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int queued_ = 0;  // buffers handed to the writer and not yet written
  bool stop_ = false;
  std::atomic<int> error_{0};
};

}  // namespace terevox
