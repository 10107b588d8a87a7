// The decoder's threads, kept for the whole decode.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace terevox::decoding {

// Threads kept for the whole decode. Each batch of tasks is shared out among
// them and the thread that hands it out, which may first do a job of its own
// (reading ahead).
class Pool {
 public:
  explicit Pool(unsigned helpers);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  size_t helpers() const { return threads_.size(); }

  // Runs own() on this thread, then shares out task(0) ... task(count - 1)
  // with the threads, and returns once all have ended.
  template <typename Task, typename Own>
  void Run(size_t count, const Task& task, const Own& own) {
    const std::function<void(size_t)> run = task;
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &run;
    next_ = done_ = 0;
    count_ = count;
    lock.unlock();
    wake_.notify_all();
    own();
    lock.lock();
    while (next_ < count_) Take(lock);
    finished_.wait(lock, [&] { return done_ == count_; });
    task_ = nullptr;
    count_ = next_ = 0;
  }

 private:
  // Runs the next task, with the lock held before and after.
  void Take(std::unique_lock<std::mutex>& lock);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(size_t)>* task_ = nullptr;
  size_t count_ = 0, next_ = 0, done_ = 0;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace terevox::decoding
