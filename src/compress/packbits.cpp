#include <deque>

#include "compress/compress.h"

namespace terevox::compress {

namespace {

constexpr size_t kLongest = 128;  // the longest copy and the longest repeat

// The smallest value over a window that slides to the right: indices are
// pushed in rising order, those left of the window dropped from the front.
class WindowMin {
 public:
  void Push(size_t j, int64_t value) {
    while (!q_.empty() && q_.back().value >= value) q_.pop_back();
    q_.push_back({j, value});
  }
  void DropBefore(size_t j) {
    while (!q_.empty() && q_.front().j < j) q_.pop_front();
  }
  void Clear() { q_.clear(); }
  bool empty() const { return q_.empty(); }
  size_t at() const { return q_.front().j; }
  int64_t value() const { return q_.front().value; }

 private:
  struct Entry {
    size_t j;
    int64_t value;
  };
  std::deque<Entry> q_;
};

}  // namespace

// Shortest parse by dynamic programming: cost[t] is the fewest bytes that
// encode the first t bytes. A copy of j..t-1 costs 1 + (t - j), so its best
// start is the smallest cost[j] - j over the last 128 starts; a repeat of
// j..t-1 (all one byte) costs 2, its best start the smallest cost[j] within
// the run and the last 128. Both are window minimums: linear time.
std::vector<uint8_t> PackBits(const uint8_t* in, size_t size) {
  std::vector<int64_t> cost(size + 1, 0);
  std::vector<size_t> from(size + 1, 0);
  std::vector<bool> repeat(size + 1, false);
  WindowMin copies, repeats;
  size_t run_start = 0;  // where the run of equal bytes that ends at t-1 begins
  for (size_t t = 1; t <= size; ++t) {
    copies.Push(t - 1, cost[t - 1] - static_cast<int64_t>(t - 1));
    copies.DropBefore(t > kLongest ? t - kLongest : 0);
    cost[t] = copies.value() + static_cast<int64_t>(t) + 1;
    from[t] = copies.at();
    if (t >= 2 && in[t - 1] != in[t - 2]) {
      repeats.Clear();
      run_start = t - 1;
    }
    if (t >= 2 && t - 2 >= run_start) {
      repeats.Push(t - 2, cost[t - 2]);
      repeats.DropBefore(t > kLongest ? t - kLongest : 0);
      if (!repeats.empty() && repeats.value() + 2 < cost[t]) {
        cost[t] = repeats.value() + 2;
        from[t] = repeats.at();
        repeat[t] = true;
      }
    }
  }
  std::vector<size_t> ends;
  for (size_t t = size; t > 0; t = from[t]) ends.push_back(t);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(cost[size]));
  for (size_t k = ends.size(), j = 0; k-- > 0;) {
    const size_t t = ends[k], n = t - j;
    if (repeat[t]) {
      out.push_back(static_cast<uint8_t>(257 - n));
      out.push_back(in[j]);
    } else {
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), in + j, in + t);
    }
    j = t;
  }
  return out;
}

bool UnpackBits(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < size;) {
    const uint8_t n = in[i++];
    if (n < 128) {
      if (size - i < size_t{n} + 1) return false;
      out.insert(out.end(), in + i, in + i + n + 1);
      i += size_t{n} + 1;
    } else if (n > 128) {
      if (i == size) return false;
      out.insert(out.end(), size_t{257} - n, in[i++]);
    }
  }
  return true;
}

}  // namespace terevox::compress
