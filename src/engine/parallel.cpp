#include "engine/parallel.h"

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
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/dialects.h"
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
constexpr int64_t kRangeChars = int64_t{2} << 20;
// A range's input is read with one call when it spans at most this much and
// is not mostly gaps; otherwise row by row.
constexpr int64_t kRangeInputBytes = int64_t{1} << 20;
// How far the other syntaxes' block rows may store past their end.
constexpr int64_t kRowSlack = 16;

int64_t CeilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Where `count` bytes of the input read from `pos` go in `buf`: half a page
// off their offset in the input's pages. A copy whose destination had the
// source's offset in the page (a buffer of its own mapping begins 16 bytes
// into a page, and a band's rows often begin at a page) ran at a third of
// the speed, its loads waiting on stores to the same page offset.
uint8_t* Staggered(std::vector<uint8_t>& buf, int64_t pos, size_t count) {
  constexpr uintptr_t kPage = 4096;
  buf.resize(count + kPage);
  const uintptr_t at = reinterpret_cast<uintptr_t>(buf.data());
  return buf.data() + ((static_cast<uintptr_t>(pos) + kPage / 2 - at) & (kPage - 1));
}

// Where every part of the listing goes.
class Layout {
 public:

  Layout(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date)
      : options_(options) {
    uint64_t body = 0;
    block_ = options.ConvertingMode == MODE_BLOCK;
    // The other syntaxes' whole-file lines have one width too, and their
    // blocks' places follow from the digits in their heads.
    if (options.ListingSyntax != Syntax::kClassic && !block_)
      dialect_ = std::make_unique<DialectWholeFile>(options, length, input_name, date);
    if (options.ListingSyntax != Syntax::kClassic && block_)
      blocks_ = std::make_unique<DialectBlocks>(options, length, input_name, date);
    frame_ = dialect_ ? dialect_->head() : blocks_ ? blocks_->head() : ListingFrame(options, length, input_name, date);
    end_ = dialect_ ? std::string_view(dialect_->tail()) : blocks_ ? std::string_view(blocks_->tail()) : ListingEndLine();
    if (!block_) {
      if (dialect_)
        shape_ = dialect_->shape();
      else
        WholeFileShapeOf(options.ConvertingType, shape_);
      const ListedRange range = RangeOf(options, length);
      start_ = range.start;
      const WholeFileCounts counts = CountWholeFileLines(options.ConvertingType, range.count);
      full_lines_ = counts.CHECK;
      rest_ = counts.REST;
      lines_per_range_ = std::max<int64_t>(1, kRangeChars / shape_.line_chars);
      full_ranges_ = CeilDiv(full_lines_, lines_per_range_);
      ranges_ = full_ranges_ + (rest_ > 0 ? 1 : 0);
      body = static_cast<uint64_t>(full_lines_ * shape_.line_chars) + ShortLineChars();
    } else {
      const OptionsSettingsRecord& s = options.OptionsSettings;
      x_ = s.BlockSize_X;
      rows_ = s.BlockSize_Y;
      across_ = s.BlockNumber_X;
      bands_ = s.BlockNumber_Y;
      max_size_ = s.MaxSize;
      step_x_ = x_ + s.BlockSpace;
      band_step_ = (rows_ + s.BlockSpace) * max_size_;
      row_chars_ = static_cast<int64_t>(blocks_ ? blocks_->RowChars() : BlockRowChars(x_));
      // (The other syntaxes: at most, for cutting ranges; their places come
      // from BlockOffset.)
      block_chars_ = static_cast<int64_t>(blocks_ ? blocks_->MaxHeadChars() : BlockMarker().size()) + rows_ * row_chars_;
      if (across_ > 0 && bands_ > 0) {
        // Ranges end where bands end: a range's rows then lie together in
        // the input (one read of just its bytes), where a range across two
        // bands took a read of each band's whole height, or one per row.
        const int64_t band_chars = across_ * block_chars_;
        rows_per_range_ = rows_;
        if (band_chars <= kRangeChars + kRangeChars / 8) {
          // Small bands share a range: a range per band of 8 x 8 blocks
          // would be a few hundred KB, each a mapping of its own.
          blocks_per_range_ = across_ * std::clamp<int64_t>(kRangeChars / band_chars, 1, bands_);
        } else if (block_chars_ <= kRangeChars) {
          // A wide band: cut into parts of equal width.
          blocks_per_range_ = CeilDiv(across_, CeilDiv(band_chars, kRangeChars));
          parts_per_band_ = CeilDiv(across_, blocks_per_range_);
        } else {
          blocks_per_range_ = 1;
          rows_per_range_ = std::max<int64_t>(1, kRangeChars / std::max<int64_t>(row_chars_, 1));
          pieces_per_block_ = CeilDiv(rows_, rows_per_range_);
        }
        ranges_ = (parts_per_band_ > 1 ? bands_ * parts_per_band_ : CeilDiv(across_ * bands_, blocks_per_range_)) *
                  pieces_per_block_;
        body = blocks_ ? blocks_->BlockOffset(bands_, 0)
                       : static_cast<uint64_t>(across_ * bands_) * static_cast<uint64_t>(block_chars_);
      }
    }
    end_offset_ = frame_.size() + body;
  }

  int64_t ranges() const { return ranges_; }
  const std::string& frame() const { return frame_; }
  uint64_t end_offset() const { return end_offset_; }
  uint64_t total() const { return end_offset_ + end_.size(); }
  std::string_view end() const { return end_; }

  // Where range r goes and how long it is.
  void Place(int64_t r, uint64_t& offset, uint64_t& size) const {
    if (!block_) {
      if (r < full_ranges_) {
        const int64_t first = r * lines_per_range_, lines = std::min(lines_per_range_, full_lines_ - first);
        offset = frame_.size() + static_cast<uint64_t>(first * shape_.line_chars);
        size = static_cast<uint64_t>(lines * shape_.line_chars);
      } else {
        offset = frame_.size() + static_cast<uint64_t>(full_lines_ * shape_.line_chars);
        size = ShortLineChars();
      }
      return;
    }
    const BlockPiece p = PieceOf(r);
    if (blocks_) {
      const uint64_t head = blocks_->BlockHeadChars(p.first / across_, p.first % across_);
      offset = frame_.size() + BlockOffset(p.first);
      if (p.row_begin > 0) offset += head + static_cast<uint64_t>(p.row_begin * row_chars_);
      if (pieces_per_block_ == 1)
        size = BlockOffset(p.last) - BlockOffset(p.first);
      else
        size = (p.row_begin == 0 ? head : 0) + static_cast<uint64_t>((p.row_end - p.row_begin) * row_chars_);
      return;
    }
    offset = frame_.size() + static_cast<uint64_t>(p.first * block_chars_);
    if (p.row_begin > 0) offset += BlockMarker().size() + static_cast<uint64_t>(p.row_begin * row_chars_);
    if (pieces_per_block_ == 1) {
      size = static_cast<uint64_t>((p.last - p.first) * block_chars_);
    } else {
      size = (p.row_begin == 0 ? BlockMarker().size() : 0) + static_cast<uint64_t>((p.row_end - p.row_begin) * row_chars_);
    }
  }

  // Formats range r at `out` (exactly its size, not a byte past it),
  // reading through `input` into the scratch buffers.
  FileResult Format(int64_t r, ListingInput& input, std::vector<uint8_t>& in_buf, std::vector<char>& row_buf,
                    char* out, uint64_t size) const {
    char* const out_end = out + size;
    int error = 0;
    if (!block_) {
      const int64_t first = r < full_ranges_ ? r * lines_per_range_ : full_lines_;
      const int64_t pos = start_ + first * shape_.line_bytes;
      if (r < full_ranges_) {
        const int64_t lines = std::min(lines_per_range_, full_lines_ - first);
        in_buf.resize(static_cast<size_t>(lines * shape_.line_bytes));
        if (!ReadZeroFilled(input, pos, in_buf.data(), in_buf.size(), error)) return {FileFailure::kReadInput, error};
        if (dialect_)
          dialect_->Lines(in_buf.data(), lines, out);
        else
          FormatWholeFileLines(options_.ConvertingType, in_buf.data(), lines, out);
      } else {
        in_buf.resize(static_cast<size_t>(rest_ * shape_.item_bytes));
        if (!ReadZeroFilled(input, pos, in_buf.data(), in_buf.size(), error)) return {FileFailure::kReadInput, error};
        if (dialect_)
          dialect_->ShortLine(in_buf.data(), rest_, out);
        else
          FormatWholeFileShortLine(options_.ConvertingType, in_buf.data(), static_cast<int>(rest_), out);
      }
      return {};
    }
    const BlockPiece p = PieceOf(r);
    // Band by band: a band's rows lie together in the input.
    for (int64_t k = p.first; k < p.last;) {
      const int64_t first = k % across_, last = std::min(across_, first + (p.last - k));
      const FileResult band = FormatBand(k / across_, first, last, p, input, in_buf, row_buf, out, out_end);
      if (!band.ok()) return band;
      k += last - first;
    }
    return {};
  }

 private:
  // Blocks [first, last), counted across the bands, rows [row_begin,
  // row_end) of each.
  struct BlockPiece {
    int64_t first, last;
    int64_t row_begin, row_end;
  };
  BlockPiece PieceOf(int64_t r) const {
    BlockPiece p;
    const int64_t q = r / pieces_per_block_;
    if (parts_per_band_ > 1) {
      const int64_t band_first = q / parts_per_band_ * across_;
      p.first = band_first + q % parts_per_band_ * blocks_per_range_;
      p.last = std::min(band_first + across_, p.first + blocks_per_range_);
    } else {
      p.first = q * blocks_per_range_;
      p.last = std::min(across_ * bands_, p.first + blocks_per_range_);
    }
    p.row_begin = r % pieces_per_block_ * rows_per_range_;
    p.row_end = std::min(rows_, p.row_begin + rows_per_range_);
    return p;
  }
  // Where block k (counted across the bands) begins in the body.
  uint64_t BlockOffset(int64_t k) const {
    return blocks_ ? blocks_->BlockOffset(k / across_, k % across_) : static_cast<uint64_t>(k * block_chars_);
  }
  // Blocks [first, last) of a band, rows [p.row_begin, p.row_end) of each.
  FileResult FormatBand(int64_t band, int64_t first, int64_t last, const BlockPiece& p, ListingInput& input,
                        std::vector<uint8_t>& in_buf, std::vector<char>& row_buf, char*& out, char* out_end) const {
    int error = 0;
    const int64_t band_start = band * band_step_;
    const auto row_at = [&](int64_t z, int64_t y) { return band_start + z * step_x_ + y * max_size_; };
    // One read for the whole range when its rows lie close together.
    const int64_t low = row_at(first, p.row_begin);
    const int64_t high = row_at(last - 1, p.row_end - 1) + x_;
    const int64_t span = high - low;
    const int64_t rows_bytes = (last - first) * (p.row_end - p.row_begin) * x_;
    const bool one_read = x_ > 0 && p.row_end > p.row_begin && span <= kRangeInputBytes &&
                          (span <= (int64_t{256} << 10) || rows_bytes * 8 >= span);
    const uint8_t* rows = nullptr;
    if (one_read) {
      uint8_t* const at = Staggered(in_buf, low, static_cast<size_t>(span));
      if (!ReadZeroFilled(input, low, at, static_cast<size_t>(span), error)) return {FileFailure::kReadInput, error};
      rows = at;
    } else {
      in_buf.resize(static_cast<size_t>(x_));
    }
    const std::string_view marker = BlockMarker();
    for (int64_t z = first; z < last; ++z) {
      if (p.row_begin == 0 && blocks_) {
        out = blocks_->BlockHead(band, z, out);
      } else if (p.row_begin == 0) {
        std::memcpy(out, marker.data(), marker.size());
        out += marker.size();
      }
      int64_t y = p.row_begin;
      if (one_read) {
        // A block's rows with one call; the other syntaxes' last ones of a
        // range below.
        const uint8_t* const top = rows + (row_at(z, y) - low);
        int64_t n = p.row_end - y;
        if (blocks_) n = std::clamp<int64_t>((out_end - out - kRowSlack) / std::max<int64_t>(row_chars_, 1), 0, n);
        out = blocks_ ? blocks_->Rows(top, max_size_, n, out) : FormatBlockRows(top, max_size_, n, static_cast<size_t>(x_), out);
        y += n;
      }
      for (; y < p.row_end; ++y) {
        const uint8_t* row = in_buf.data();
        if (one_read) {
          row = rows + (row_at(z, y) - low);
        } else if (!ReadZeroFilled(input, row_at(z, y), in_buf.data(), static_cast<size_t>(x_), error)) {
          return {FileFailure::kReadInput, error};
        }
        if (!blocks_) {
          out = FormatBlockRow(row, static_cast<size_t>(x_), out);
        } else if (x_ > 0 && out_end - out >= row_chars_ + kRowSlack) {  // rows of no values have no line there
          out = blocks_->Row(row, out);
        } else if (x_ > 0) {
          // The other syntaxes' rows store a few bytes past their end: the
          // last ones of a range are formatted aside, as those bytes belong
          // to the next range, which another worker may have written.
          row_buf.resize(static_cast<size_t>(row_chars_ + kRowSlack));
          const size_t n = static_cast<size_t>(blocks_->Row(row, row_buf.data()) - row_buf.data());
          std::memcpy(out, row_buf.data(), n);
          out += n;
        }
      }
    }
    return {};
  }
  uint64_t ShortLineChars() const {
    if (dialect_) return dialect_->ShortLineChars(rest_);
    return rest_ > 0 ? static_cast<uint64_t>(shape_.prefix_chars + rest_ * shape_.value_chars + 1) : 0;
  }

  const ListingOptions& options_;
  std::unique_ptr<DialectWholeFile> dialect_;
  std::unique_ptr<DialectBlocks> blocks_;
  std::string frame_;
  std::string_view end_;
  bool block_ = false;
  uint64_t end_offset_ = 0;
  int64_t ranges_ = 0;
  // Whole-file mode.
  WholeFileShape shape_;
  int64_t start_ = 0, full_lines_ = 0, rest_ = 0, lines_per_range_ = 1, full_ranges_ = 0;
  // Block mode.
  int64_t x_ = 0, rows_ = 0, across_ = 0, bands_ = 0, max_size_ = 0, step_x_ = 0, band_step_ = 0;
  int64_t row_chars_ = 0, block_chars_ = 0;
  // A range: blocks_per_range_ blocks (whole bands, or one of the
  // parts_per_band_ parts of a band), or rows_per_range_ rows of one of
  // the pieces_per_block_ pieces of a block.
  int64_t blocks_per_range_ = 1, parts_per_band_ = 1, rows_per_range_ = 0, pieces_per_block_ = 1;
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
  Shared(const Layout& l, int in, int out, int64_t n, bool map)
      : layout(l), in_fd(in), out_fd(out), length(n), mapped(map) {}
  const Layout& layout;
  int in_fd;
  int out_fd;
  int64_t length;
  bool mapped;  // the output is sized, and its ranges are formatted in shared mappings of it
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
    if (failure.ok()) failure = r;
    stop = true;
  }
};

// Formats range r straight into a shared mapping of its pages (neighbouring
// ranges may share a page, never a byte). Each worker maps and unmaps its own
// windows, so the pages are allocated by the page faults of all workers at
// once; a write or an allocation of the whole file would take them one at a
// time under the file's lock. False when the window cannot be mapped.
bool FormatMapped(const Shared& s, int64_t r, uint64_t offset, uint64_t size, ListingInput& input,
                  std::vector<uint8_t>& in_buf, std::vector<char>& row_buf, FileResult& result) {
  bool lost = false;
  if (!FillMappedWindow(
          s.out_fd, offset, size,
          [&](char* at) { result = s.layout.Format(r, input, in_buf, row_buf, at, size); }, lost))
    return false;
  if (lost && result.ok()) result = {FileFailure::kWriteOutput, ENOSPC};
  return true;
}

void Work(Shared& s) {
  FdInput file(s.in_fd);
  ShrinkWatch input(file, s.length);
  std::vector<uint8_t> in_buf;
  std::vector<char> out_buf, row_buf;
  bool map = s.mapped;
  for (;;) {
    if (s.stop) break;
    const int64_t r = s.next.fetch_add(1);
    if (r >= s.layout.ranges()) break;
    uint64_t offset = 0, size = 0;
    s.layout.Place(r, offset, size);
    FileResult formatted;
    if (map && size > 0 && !FormatMapped(s, r, offset, size, input, in_buf, row_buf, formatted)) map = false;
    if (!map) {
      // A file that cannot be mapped: the range through a buffer.
      out_buf.resize(size);
      formatted = s.layout.Format(r, input, in_buf, row_buf, out_buf.data(), size);
      int error = 0;
      if (formatted.ok() && !PwriteAll(s.out_fd, out_buf.data(), size, offset, error))
        formatted = {FileFailure::kWriteOutput, error};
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

}  // namespace

bool ParallelListingFits(const ListingOptions& options, const ListingPicture* picture) {
  if (picture != nullptr || options.TileLabels == 1) return false;
  WholeFileShape shape;
  return options.ConvertingMode == MODE_BLOCK ||
         (options.ConvertingMode == MODE_WHOLEFILE && WholeFileShapeOf(options.ConvertingType, shape));
}

FileResult ParallelListing(const ListingOptions& options, int in_fd, int64_t length, int out_fd,
                           InputName input_name, const ListingDate& date, int jobs, RunObserver* observer,
                           bool& started, ParallelOutput how) {
  started = false;
  const Layout layout(options, length, input_name, date);
  // A key typed ahead (Esc) or a signal already there stops the run before
  // any work, as the single path does at its first buffer.
  if (observer != nullptr && !observer->Continue(0)) {
    started = true;
    return {FileFailure::kCancelled, ECANCELED};
  }
  std::optional<BusErrorCatch> bus;
  if (MapsBest(out_fd, layout.total(), how)) bus.emplace();
  Shared s(layout, in_fd, out_fd, length, bus && bus->installed());
  std::vector<std::thread> workers;
  // The mapped windows need the file at its size; that takes no room. With
  // SIGXFSZ held, a limit is an EFBIG here, never the end of the program.
  if (s.mapped) {
    sigset_t xfsz, previous;
    sigemptyset(&xfsz);
    sigaddset(&xfsz, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &xfsz, &previous);
    const bool sized = ftruncate(out_fd, static_cast<off_t>(layout.total())) == 0;
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!sized) {
      started = true;
      return {FileFailure::kWriteOutput, error};
    }
  }
  const int n = static_cast<int>(std::min<int64_t>(std::max(jobs, 1), std::max<int64_t>(layout.ranges(), 1)));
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
  if (workers.empty()) {
    // The single path writes from the start, without the holes.
    if (s.mapped && ftruncate(out_fd, 0) != 0) {
      started = true;
      return {FileFailure::kWriteOutput, errno};
    }
    return {};
  }
  started = true;

  bool cancelled = false;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    while (s.running > 0) {
      s.finished.wait_for(lock, std::chrono::milliseconds(20));
      if (observer != nullptr && !cancelled && s.running > 0) {
        const uint64_t done = s.done;
        lock.unlock();
        cancelled = !observer->Continue(done);
        if (cancelled) s.stop = true;
        lock.lock();
      }
    }
  }
  for (std::thread& w : workers) w.join();

  if (cancelled) return {FileFailure::kCancelled, ECANCELED};
  if (!s.failure.ok()) return s.failure;
  int error = 0;
  const std::string_view end = layout.end();
  if (!PwriteAll(out_fd, layout.frame().data(), layout.frame().size(), 0, error) ||
      !PwriteAll(out_fd, end.data(), end.size(), layout.end_offset(), error))
    return {FileFailure::kWriteOutput, error};
  if (s.end_seen < length) {
    FileResult shrank{FileFailure::kInputShrank, EIO};
    shrank.missing = length - s.end_seen;
    return shrank;
  }
  return {};
}

}  // namespace terevox
