/*
 * Keeps threads asleep until a batch has task numbers left to claim. Work() waits for that and
 * calls Take(), which runs one task with the lock released; the last task to end wakes Run().
 */
#include "decode/pool.h"

#include <optional>

#include "engine/workers.h"

namespace terevox::decoding {

Pool::Pool(unsigned helpers) {
  // Fewer threads, or none: the caller does the rest.
  for (unsigned k = 0; k < helpers; ++k) {
    std::optional<std::thread> t = StartMaskedThread([this] { Work(); });
    if (!t) break;
    threads_.push_back(std::move(*t));
  }
}

Pool::~Pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Pool::Take(std::unique_lock<std::mutex>& lock) {
  // Claimed under the lock, so no two threads get the same number.
  const size_t k = next_++;
  const std::function<void(size_t)>* task = task_;
  lock.unlock();
  (*task)(k);
  lock.lock();
  if (++done_ == count_) finished_.notify_all();
}

void Pool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || next_ < count_; });
    if (quit_) return;
    Take(lock);
  }
}

}  // namespace terevox::decoding
