#include "engine/listing/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <linux/magic.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/listing/plan.h"
#include "engine/files.h"
#include "engine/io.h"
#include "engine/mapped_window.h"
#include "engine/workers.h"

namespace terevox {

namespace {

// Output per range: big enough that a range costs few calls (a mapped
// window of 2 MiB took 7% less time than one of 1 MiB), small enough that
// eight workers stay within a few MiB each (the mapped pages count as the
// program's memory until the window is unmapped).
constexpr uint64_t kRangeChars = uint64_t{2} << 20;

// The ranges of the plan's sections that the workers take one by one,
// each with its place in the listing.
class Ranges {
 public:
  explicit Ranges(const ListingPlan& plan) {
    uint64_t offset = 0;
    for (const auto& section : plan.sections()) {
      const int64_t n = section->Pieces(kRangeChars);
      for (int64_t r = 0; r < n; ++r) {
        Range range{section.get(), 0, 0, 0};
        section->Piece(r, kRangeChars, range.begin, range.end);
        range.offset = offset + range.begin;
        if (range.end > range.begin) ranges_.push_back(range);
      }
      offset += section->Size();
    }
    total_ = offset;
  }

  int64_t count() const { return static_cast<int64_t>(ranges_.size()); }
  uint64_t total() const { return total_; }
  void Place(int64_t r, uint64_t& offset, uint64_t& size) const {
    offset = ranges_[static_cast<size_t>(r)].offset;
    size = ranges_[static_cast<size_t>(r)].end - ranges_[static_cast<size_t>(r)].begin;
  }
  // Formats range r at `out` (exactly its size, not a byte past it).
  FileResult Format(int64_t r, SectionInput& input, char* out) const {
    const Range& range = ranges_[static_cast<size_t>(r)];
    return range.section->Format(range.begin, range.end, input, out);
  }

 private:
  struct Range {
    const Section* section;
    uint64_t begin, end;
    uint64_t offset;
  };
  std::vector<Range> ranges_;
  uint64_t total_ = 0;
};

bool PwriteAll(int fd, const char* data, size_t count, uint64_t offset, int& error) {
  while (count > 0) {
    const ssize_t put = pwrite(fd, data, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 ? errno : ENOSPC;
      return false;
    }
    data += put;
    count -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

// What the workers share.
struct Shared {
  Shared(const Ranges& r, int in, std::optional<std::string_view> pixels, int out, int64_t n, bool map,
         bool order)
      : ranges(r), in_fd(in), indices(pixels), out_fd(out), length(n), mapped(map), ordered(order) {}
  const Ranges& ranges;
  int in_fd;
  std::optional<std::string_view> indices;  // a picture's, listed instead of the file
  int out_fd;
  int64_t length;  // of the body listed
  bool mapped;  // the output is sized, and its ranges are formatted in shared mappings of it
  bool ordered;  // each range is written with write() once the one before it is (`written` ranges are)
  int64_t written = 0;
  std::condition_variable turn;
  std::atomic<int64_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  int running = 0;
  FileResult failure;          // the first read or write that failed
  int64_t end_seen = INT64_MAX;  // where the input ended early, if it did

  void Fail(const FileResult& r) {
    std::lock_guard<std::mutex> lock(mutex);
    // Ranges are taken in order and each is finished, so the first block's
    // pixel is among those met, as the single path meets it.
    const bool earlier = r.failure == FileFailure::kPixel && failure.failure == FileFailure::kPixel &&
                         r.pixel.block < failure.pixel.block;
    if (failure.ok() || earlier) failure = r;
    Stop();
  }
  // Ends the run early, waking the workers that wait for their turn. Under
  // the mutex.
  void Stop() {
    stop = true;
    turn.notify_all();
  }
};

// Formats range r straight into a shared mapping of its pages (neighbouring
// ranges may share a page, never a byte). Each worker maps and unmaps its own
// windows, so the pages are allocated by the page faults of all workers at
// once; a write or an allocation of the whole file would take them one at a
// time under the file's lock. False when the window cannot be mapped.
bool FormatMapped(const Shared& s, int64_t r, uint64_t offset, uint64_t size, SectionInput& input,
                  FileResult& result) {
  bool lost = false;
  if (!FillMappedWindow(
          s.out_fd, offset, size,
          [&](char* at) { result = s.ranges.Format(r, input, at); }, lost))
    return false;
  if (lost && result.ok()) result = {FileFailure::kWriteOutput, ENOSPC};
  return true;
}

// Writes range r, formatted in `data`, with write() once every range
// before it is written: one write at a time, so none waits on the file's
// lock, and the waiting is a sleep. False when the run stopped first.
bool WriteInTurn(Shared& s, int64_t r, const char* data, size_t size, int& error) {
  std::unique_lock<std::mutex> lock(s.mutex);
  s.turn.wait(lock, [&] { return s.stop || s.written == r; });
  if (s.stop) return false;
  lock.unlock();
  FdOutput output(s.out_fd);
  const bool put = output.Write(data, size);
  error = put ? 0 : errno;
  lock.lock();
  if (put) {
    s.written = r + 1;
    s.turn.notify_all();
  }
  return true;
}

void Work(Shared& s) {
  FdInput file(s.in_fd);
  MemoryInput indices(s.indices.value_or(std::string_view()));
  ShrinkWatch input(s.indices ? static_cast<ListingInput&>(indices) : file, s.length);
  SectionInput in(input, false);
  std::vector<char> out_buf;
  bool map = s.mapped;
  for (;;) {
    if (s.stop) break;
    const int64_t r = s.next.fetch_add(1);
    if (r >= s.ranges.count()) break;
    uint64_t offset = 0, size = 0;
    s.ranges.Place(r, offset, size);
    FileResult formatted;
    if (map && size > 0 && !FormatMapped(s, r, offset, size, in, formatted)) map = false;
    if (!map) {
      // A file that cannot be mapped: the range through a buffer.
      out_buf.resize(size);
      formatted = s.ranges.Format(r, in, out_buf.data());
      int error = 0;
      if (formatted.ok() && s.ordered) {
        if (!WriteInTurn(s, r, out_buf.data(), size, error)) break;
      } else if (formatted.ok()) {
        PwriteAll(s.out_fd, out_buf.data(), size, offset, error);
      }
      if (error != 0) formatted = {FileFailure::kWriteOutput, error};
    }
    if (!formatted.ok()) {
      s.Fail(formatted);
      break;
    }
    s.done += size;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  s.end_seen = std::min(s.end_seen, input.end());
  --s.running;
  s.finished.notify_all();
}

// The mapped windows need the file at its size; that takes no room. With
// SIGXFSZ held, a limit is an EFBIG here, never the end of the program.
FileResult SizeForWindows(int out_fd, uint64_t total) {
  sigset_t xfsz, previous;
  sigemptyset(&xfsz);
  sigaddset(&xfsz, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &xfsz, &previous);
  const bool sized = ftruncate(out_fd, static_cast<off_t>(total)) == 0;
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!sized) return {FileFailure::kWriteOutput, error};
  return {};
}

// Up to `n` workers; fewer (or none) where no more threads can start.
std::vector<std::thread> StartWorkers(Shared& s, int n) {
  std::vector<std::thread> workers;
  for (int k = 0; k < n; ++k) {
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      ++s.running;
    }
    std::optional<std::thread> worker = StartMaskedThread([&s] { Work(s); });
    if (!worker) {
      std::lock_guard<std::mutex> lock(s.mutex);
      --s.running;
      break;
    }
    workers.push_back(std::move(*worker));
  }
  return workers;
}

// Waits for the workers, asking `observer` from this thread how far they
// are; true when it cancelled the run.
bool AwaitWorkers(Shared& s, RunObserver* observer) {
  bool cancelled = false;
  std::unique_lock<std::mutex> lock(s.mutex);
  while (s.running > 0) {
    s.finished.wait_for(lock, std::chrono::milliseconds(20));
    if (observer != nullptr && !cancelled && s.running > 0) {
      const uint64_t done = s.done;
      lock.unlock();
      cancelled = !observer->Continue(done);
      lock.lock();
      if (cancelled) s.Stop();
    }
  }
  return cancelled;
}

}  // namespace

bool ParallelListingFits(const ListingOptions& options, const ListingPicture* picture) {
  // Which sections a listing has does not depend on the input's length.
  return options.Compress == compress::Format::kNone && ListingPlan(options, 0, {}, {}, picture).Ranged();
}

FileResult ParallelListing(const ListingOptions& options, int in_fd, int64_t length, int out_fd,
                           InputName input_name, const ListingDate& date, int jobs, RunObserver* observer,
                           bool& started, ParallelOutput how, const ListingPicture* picture) {
  started = false;
  const ListingPlan plan(options, length, input_name, date, picture);
  const bool indices = picture != nullptr && (options.ConvertingMode == MODE_BLOCK || options.ListPixels == 1);
  const int64_t body_length = indices ? static_cast<int64_t>(picture->pixels.size()) : length;
  const Ranges ranges(plan);
  // A key typed ahead (Esc) or a signal already there stops the run before
  // any work, as the single path does at its first buffer.
  if (observer != nullptr && !observer->Continue(0)) {
    started = true;
    return {FileFailure::kCancelled, ECANCELED};
  }
  std::optional<BusErrorCatch> bus;
  const ParallelOutput way = OutputWay(out_fd, ranges.total(), how);
  if (way == ParallelOutput::kMapped) bus.emplace();
  Shared s(ranges, in_fd, indices ? std::optional(picture->pixels) : std::nullopt, out_fd, body_length,
           bus && bus->installed(), way == ParallelOutput::kOrdered);
  if (s.mapped) {
    if (const FileResult sized = SizeForWindows(out_fd, ranges.total()); !sized.ok()) {
      started = true;
      return sized;
    }
  }
  const int n = static_cast<int>(std::min<int64_t>(std::max(jobs, 1), std::max<int64_t>(ranges.count(), 1)));
  std::vector<std::thread> workers = StartWorkers(s, n);
  if (workers.empty()) {
    // The single path writes from the start, without the holes.
    if (s.mapped && ftruncate(out_fd, 0) != 0) {
      started = true;
      return {FileFailure::kWriteOutput, errno};
    }
    return {};
  }
  started = true;

  const bool cancelled = AwaitWorkers(s, observer);
  for (std::thread& w : workers) w.join();

  if (cancelled) return {FileFailure::kCancelled, ECANCELED};
  if (!s.failure.ok()) return s.failure;
  if (s.end_seen < body_length) {
    FileResult shrank{FileFailure::kInputShrank, EIO};
    shrank.missing = body_length - s.end_seen;
    return shrank;
  }
  return {};
}

}  // namespace terevox
