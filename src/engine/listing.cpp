#include "engine/listing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace terevox {

namespace {

constexpr char kRule[] = ";=============================================================================";
// "\n;" + 31 "=" + "·end·of·file·" + 33 "=", "·" being byte FAh.
constexpr char kEndLine[] =
    "\r\n;===============================\xFA"
    "end\xFA"
    "of\xFA"
    "file\xFA"
    "=================================";
constexpr size_t kEndLineSize = sizeof kEndLine - 1;
constexpr char kMark = '\xFE';  // "■"

// How a whole-file line looks for each type.
struct LineGeometry {
  int s;              // item size in bytes
  int n;              // values per full line
  const char* prefix;
  int prefix_size;
  int value_size;     // characters of one value, without its ","
};
constexpr LineGeometry kByteLine = {1, 14, "   DB ", 6, 4};
constexpr LineGeometry kWordLine = {2, 10, "   DW ", 6, 6};
constexpr LineGeometry kDwordLine = {4, 6, "     DD ", 8, 10};

const LineGeometry* GeometryOf(int8_t type) {
  switch (type) {
    case TYPE_BYTE: return &kByteLine;
    case TYPE_WORD: return &kWordLine;
    case TYPE_DWORD: return &kDwordLine;
    default: return nullptr;
  }
}

// Value formatting through tables: each entry is stored with one copy of its
// whole width, of which the following value may overwrite the unused tail.
struct Tables {
  std::array<uint64_t, 256> byte_item;    // "0xxh," whole-file byte
  std::array<uint32_t, 256> block_value;  // "0xx,"  block body
  std::array<uint32_t, 256> lead;         // "0xx"   first byte of a word/dword
  std::array<uint32_t, 256> tail;         // "xxh,"  last byte of a word/dword
  std::array<uint16_t, 256> hex;          // "xx"

  Tables() {
    constexpr char digits[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      const char hi = digits[b >> 4], lo = digits[b & 15];
      const char kv[4] = {'0', hi, lo, ','};
      const char ld[4] = {'0', hi, lo, 0};
      const char tl[4] = {hi, lo, 'h', ','};
      const char hx[2] = {hi, lo};
      std::memcpy(&block_value[b], kv, 4);
      std::memcpy(&lead[b], ld, 4);
      std::memcpy(&tail[b], tl, 4);
      std::memcpy(&hex[b], hx, 2);
      const char bi[8] = {'0', hi, lo, 'h', ',', 0, 0, 0};
      std::memcpy(&byte_item[b], bi, 8);
    }
  }
};
const Tables& T() {
  static const Tables tables;
  return tables;
}

inline char* Put4(char* p, uint32_t v) {
  std::memcpy(p, &v, 4);
  return p;
}
inline char* Put2(char* p, uint16_t v) {
  std::memcpy(p, &v, 2);
  return p;
}

// The listing goes out through large buffers written with few calls. While
// filled buffers are written (the kernel's copy costs as much as the
// formatting), the next ones are filled: a writer thread takes the full
// buffers from a small ring in order. A listing that fits one buffer is
// written directly, without a thread.
class OutBuffer {
 public:
  static constexpr size_t kSize = size_t{256} << 10;
  static constexpr int kBuffers = 4;
  // Room that a Reserve may ask for beyond what it fills (8-byte stores).
  static constexpr size_t kSlack = 16;

  explicit OutBuffer(ListingOutput& out) : out_(out) {
    for (auto& b : bufs_) b.reset(new char[kSize + kSlack]);
  }
  ~OutBuffer() { Finish(); }
  OutBuffer(const OutBuffer&) = delete;
  OutBuffer& operator=(const OutBuffer&) = delete;

  // A pointer with room for `count` bytes (count <= kSize); Commit ends it.
  char* Reserve(size_t count) {
    if (used_ + count > kSize) Flush();
    return bufs_[fill_].get() + used_;
  }
  void Commit(char* end) { used_ = static_cast<size_t>(end - bufs_[fill_].get()); }

  void Put(const char* data, size_t count) {
    while (count > 0) {
      if (used_ == kSize) Flush();
      const size_t n = std::min(count, kSize - used_);
      std::memcpy(bufs_[fill_].get() + used_, data, n);
      used_ += n;
      data += n;
      count -= n;
    }
  }
  void Put(std::string_view s) { Put(s.data(), s.size()); }

  // Queues the filled buffer for the writer and goes on with the next one,
  // waiting only while every other buffer is still queued.
  void Flush() {
    if (used_ == 0) return;
    if (!writer_.joinable()) StartWriter();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < kBuffers - 1; });
    if (error_ == 0) {
      sizes_[fill_] = used_;
      ++queued_;
      changed_.notify_all();
      fill_ = (fill_ + 1) % kBuffers;
    }
    used_ = 0;
  }

  // Writes what is left and waits until everything is written.
  void Finish() {
    if (!writer_.joinable()) {
      if (used_ > 0 && error_ == 0 && !out_.Write(bufs_[fill_].get(), used_)) error_ = errno != 0 ? errno : EIO;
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

  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  // The writer runs with every signal blocked, so that signals (window size,
  // terminal stop, ending signals) keep reaching the main thread only.
  void StartWriter() {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    writer_ = std::thread([this] { WriterLoop(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  void WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return queued_ > 0 || stop_; });
      if (queued_ == 0) return;
      const int index = (fill_ - queued_ + kBuffers) % kBuffers;  // the oldest queued buffer
      const size_t size = sizes_[index];
      const bool skip = error_ != 0;
      lock.unlock();
      const bool ok = skip || out_.Write(bufs_[index].get(), size);
      const int e = errno;
      lock.lock();
      if (!ok) error_ = e != 0 ? e : EIO;
      --queued_;
      changed_.notify_all();
    }
  }

  ListingOutput& out_;
  std::unique_ptr<char[]> bufs_[kBuffers];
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

// Reads `count` bytes from `pos`; what lies before position 0 or past the end
// of the input reads as 0, never as what an earlier read left there.
bool ReadBytes(ListingInput& input, int64_t pos, uint8_t* out, size_t count, int& error) {
  if (count == 0) return true;  // rows of no bytes: out may be null
  if (pos < 0) {
    const uint64_t before = static_cast<uint64_t>(-pos);
    const size_t zeros = before >= count ? count : static_cast<size_t>(before);
    std::memset(out, 0, zeros);
    out += zeros;
    count -= zeros;
    pos = 0;
  }
  while (count > 0) {
    const ssize_t got = input.ReadAt(pos, out, count);
    if (got < 0) {
      error = errno != 0 ? errno : EIO;
      return false;
    }
    if (got == 0) {
      std::memset(out, 0, count);
      return true;
    }
    out += got;
    count -= static_cast<size_t>(got);
    pos += got;
  }
  return true;
}

std::string UpperCased(std::string_view name) {
  std::string copy(name);
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copy;
}

size_t LabelLength(const ProgramState& st) { return strnlen(st.ASM_LabelName, sizeof st.ASM_LabelName); }

// Lines 1 to 10: header, remark lines, closing line, LABEL line.
std::string Frame(const ProgramState& st, int64_t length, std::string_view input_name, const ListingDate& date) {
  std::string f;
  char line[128];
  f += kRule;
  f += "\r\n";
  f += "; converted using Terevox, version ";
  f += kVersionText;
  f += "\r\n";
  if (st.R_FileName == 1) {
    f += "; ";
    f += kMark;
    f += " inputfile.......: ";
    f += UpperCased(input_name);
    f += "\r\n";
  }
  if (st.R_FileSize == 1) {
    std::snprintf(line, sizeof line, "; %c input-filesize..: %lld byte\r\n", kMark, static_cast<long long>(length));
    f += line;
  }
  if (st.R_Date == 1) {
    std::snprintf(line, sizeof line, "; %c date............: %02d/%02d/%04d\r\n", kMark, date.month, date.day,
                  date.year);
    f += line;
  }
  if (st.ConvertingMode == MODE_BLOCK && st.R_BlkInfo == 1) {
    const OptionsSettingsRecord& o = st.OptionsSettings;
    std::snprintf(line, sizeof line, "; %c blocksize[x/y]..: %04d/%04d\r\n", kMark, o.BlockSize_X, o.BlockSize_Y);
    f += line;
    std::snprintf(line, sizeof line, "; %c blocknumber[x/y]: %04d/%04d\r\n", kMark, o.BlockNumber_X,
                  o.BlockNumber_Y);
    f += line;
    std::snprintf(line, sizeof line, "; %c blockspace......: %04d\r\n", kMark, o.BlockSpace);
    f += line;
  }
  f += kRule;
  f += " \r\n\r\n";
  if (st.R_LabelName == 1) {
    f.append(st.ASM_LabelName, LabelLength(st));
    f += " LABEL";
    switch (st.ConvertingType) {
      case TYPE_BYTE: f += " BYTE\r\n"; break;
      case TYPE_WORD: f += " WORD\r\n"; break;
      case TYPE_DWORD: f += " DWORD\r\n"; break;
      default: break;
    }
  }
  return f;
}

// Formats `lines` full lines (n items each) of `in` at p; returns the end.
char* FullLines(const LineGeometry& g, const uint8_t* in, int64_t lines, char* p) {
  const Tables& t = T();
  for (int64_t i = 0; i < lines; ++i) {
    std::memcpy(p, g.prefix, static_cast<size_t>(g.prefix_size));
    p += g.prefix_size;
    if (g.s == 1) {
      for (int y = 0; y < 14; ++y, p += 5) std::memcpy(p, &t.byte_item[in[y]], 8);
    } else if (g.s == 2) {
      for (int y = 0; y < 20; y += 2) {
        Put4(p, t.lead[in[y + 1]]);
        Put4(p + 3, t.tail[in[y]]);
        p += 7;
      }
    } else {
      for (int y = 0; y < 24; y += 4) {
        Put4(p, t.lead[in[y + 3]]);
        Put2(p + 3, t.hex[in[y + 2]]);
        Put2(p + 5, t.hex[in[y + 1]]);
        Put4(p + 7, t.tail[in[y]]);
        p += 11;
      }
    }
    p[-1] = '\r';  // the last "," becomes the line end
    *p++ = '\n';
    in += g.n * g.s;
  }
  return p;
}

// One line of `count` (1..n-1) items.
char* ShortLine(const LineGeometry& g, const uint8_t* in, int count, char* p) {
  const Tables& t = T();
  std::memcpy(p, g.prefix, g.prefix_size);
  p += g.prefix_size;
  for (int item = 0; item < count; ++item, in += g.s) {
    if (g.s == 1) {
      std::memcpy(p, &t.byte_item[in[0]], 8);
      p += 5;
    } else if (g.s == 2) {
      Put4(p, t.lead[in[1]]);
      Put4(p + 3, t.tail[in[0]]);
      p += 7;
    } else {
      Put4(p, t.lead[in[3]]);
      Put2(p + 3, t.hex[in[2]]);
      Put2(p + 5, t.hex[in[1]]);
      Put4(p + 7, t.tail[in[0]]);
      p += 11;
    }
  }
  p[-1] = '\r';
  *p++ = '\n';
  return p;
}

RunResult WholeFileBody(const ProgramState& st, ListingInput& input, int64_t length, OutBuffer& out) {
  const LineGeometry* g = GeometryOf(st.ConvertingType);
  if (g == nullptr) return {};
  const WholeFileCounts counts = CountWholeFileLines(st.ConvertingType, length);
  const int64_t CHECK = counts.CHECK;
  const int REST = static_cast<int>(counts.REST);
  const size_t line_bytes = static_cast<size_t>(g->n * g->s);
  const size_t line_chars = static_cast<size_t>(g->prefix_size + g->n * (g->value_size + 1) + 1);

  // The input is read sequentially in chunks of whole lines.
  constexpr int64_t kChunkLines = 8192;
  std::vector<uint8_t> buf(static_cast<size_t>(kChunkLines) * line_bytes);
  int64_t pos = 0;
  int error = 0;
  for (int64_t i = 0; i < CHECK && !out.failed();) {
    const int64_t lines = std::min(kChunkLines, CHECK - i);
    if (!ReadBytes(input, pos, buf.data(), static_cast<size_t>(lines) * line_bytes, error))
      return {RunFailure::kReadInput, error};
    // Formatted in pieces that fit the output buffer.
    constexpr int64_t kPieceLines = 1024;
    for (int64_t done = 0; done < lines;) {
      const int64_t piece = std::min(kPieceLines, lines - done);
      char* p = out.Reserve(static_cast<size_t>(piece) * line_chars + 8);
      out.Commit(FullLines(*g, buf.data() + done * static_cast<int64_t>(line_bytes), piece, p));
      done += piece;
    }
    pos += lines * static_cast<int64_t>(line_bytes);
    i += lines;
  }
  if (REST >= 1 && !out.failed()) {
    if (!ReadBytes(input, pos, buf.data(), static_cast<size_t>(REST * g->s), error))
      return {RunFailure::kReadInput, error};
    out.Commit(ShortLine(*g, buf.data(), REST, out.Reserve(line_chars + 8)));
  }
  return {};
}

// A band of rows is read with one call when it spans little more than the
// rows it holds; sparse or huge bands are read row by row.
constexpr int64_t kBandCacheBytes = int64_t{4} << 20;

RunResult BlockBody(const ProgramState& st, ListingInput& input, OutBuffer& out) {
  const Tables& t = T();
  const OptionsSettingsRecord& o = st.OptionsSettings;
  const int64_t BlockSize_X = o.BlockSize_X, BlockSize_Y = o.BlockSize_Y, BlockSpace = o.BlockSpace;
  const int64_t BlockNumber_X = o.BlockNumber_X, BlockNumber_Y = o.BlockNumber_Y, MaxSize = o.MaxSize;
  const size_t row_bytes = BlockSize_X > 0 ? static_cast<size_t>(BlockSize_X) : 0;
  static constexpr char kMarker[] = "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
  static constexpr char kRowStart[] = "\r\n DB ";

  // buf holds one row of BlockSize_X bytes, whatever its width.
  std::vector<uint8_t> buf(row_bytes);
  std::vector<uint8_t> band;
  int error = 0;

  // Band geometry: rows lie at offset2 + z*(BlockSize_X+BlockSpace) + y*MaxSize.
  const int64_t step_x = BlockSize_X + BlockSpace;
  const int64_t span_x = BlockNumber_X > 0 ? (BlockNumber_X - 1) * step_x : 0;
  const int64_t span_y = BlockSize_Y > 0 ? (BlockSize_Y - 1) * MaxSize : 0;
  const int64_t band_low = std::min<int64_t>(0, span_x) + std::min<int64_t>(0, span_y);
  const int64_t band_high = std::max<int64_t>(0, span_x) + std::max<int64_t>(0, span_y) + BlockSize_X;
  const int64_t band_span = band_high - band_low;
  const int64_t rows_bytes = BlockNumber_X * BlockSize_Y * BlockSize_X;
  const bool cache_band = row_bytes > 0 && BlockNumber_X > 0 && BlockSize_Y > 0 && band_span <= kBandCacheBytes &&
                          (band_span <= (int64_t{256} << 10) || rows_bytes * 8 >= band_span);
  if (cache_band && BlockNumber_Y > 0) band.resize(static_cast<size_t>(band_span));

  int64_t offset1 = 0, offset2 = 0;
  for (int64_t v = 0; v < BlockNumber_Y && !out.failed(); ++v) {
    if (cache_band && !ReadBytes(input, offset2 + band_low, band.data(), band.size(), error))
      return {RunFailure::kReadInput, error};
    for (int64_t z = 0; z < BlockNumber_X && !out.failed(); ++z) {
      out.Put(kMarker, sizeof kMarker - 1);
      for (int64_t y = 0; y < BlockSize_Y; ++y) {
        const uint8_t* row;
        if (cache_band) {
          row = band.data() + (offset1 - offset2 - band_low);
        } else {
          if (!ReadBytes(input, offset1, buf.data(), row_bytes, error)) return {RunFailure::kReadInput, error};
          row = buf.data();
        }
        // A row is formatted in pieces that fit the output buffer.
        char* p = out.Reserve(6);
        std::memcpy(p, kRowStart, 6);
        out.Commit(p + 6);
        constexpr size_t kPiece = 16384;
        for (size_t i = 0; i < row_bytes;) {
          const size_t n = std::min(kPiece, row_bytes - i);
          p = out.Reserve(n * 4 + 4);
          for (size_t k = 0; k < n; ++k, p += 4) Put4(p, t.block_value[row[i + k]]);
          i += n;
          if (i == row_bytes) --p;  // no "," after the last value
          out.Commit(p);
        }
        offset1 += MaxSize;
      }
      offset1 = offset2 + (z + 1) * step_x;
    }
    offset2 += (BlockSize_Y + BlockSpace) * MaxSize;
    offset1 = offset2;
  }
  return {};
}

}  // namespace

ListingDate TodayForListing() {
  std::tm tm{};
  bool have = false;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    bool digits = true;
    for (const char* c = epoch; *c != '\0'; ++c) digits = digits && *c >= '0' && *c <= '9';
    if (digits) {
      errno = 0;
      char* end = nullptr;
      const unsigned long long seconds = std::strtoull(epoch, &end, 10);
      const time_t when = static_cast<time_t>(seconds);
      if (errno == 0 && *end == '\0' && seconds <= static_cast<unsigned long long>(INT64_MAX) &&
          static_cast<unsigned long long>(when) == seconds && gmtime_r(&when, &tm) != nullptr)
        have = true;
    }
  }
  if (!have) {
    const time_t now = std::time(nullptr);
    localtime_r(&now, &tm);
  }
  return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
}

ssize_t FdInput::ReadAt(int64_t pos, uint8_t* out, size_t count) {
  for (;;) {
    const ssize_t got = pread(fd_, out, count, static_cast<off_t>(pos));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool FdOutput::Write(const char* data, size_t count) {
  while (count > 0) {
    const ssize_t put = write(fd_, data, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking descriptor (a pipe inherited as standard output):
        // wait until it takes more.
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    data += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

ssize_t MemoryInput::ReadAt(int64_t pos, uint8_t* out, size_t count) {
  if (pos < 0 || static_cast<uint64_t>(pos) >= bytes_.size()) return 0;
  const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(pos));
  std::memcpy(out, bytes_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length) {
  const LineGeometry* g = GeometryOf(ConvertingType);
  if (g == nullptr || length <= 0) return {};
  const int64_t items = length / g->s;
  return {items / g->n, items % g->n};
}

uint64_t ListingSize(const ProgramState& st, int64_t length, std::string_view input_name, const ListingDate& date) {
  uint64_t size = Frame(st, length, input_name, date).size() + kEndLineSize;
  if (st.ConvertingMode == MODE_WHOLEFILE) {
    if (const LineGeometry* g = GeometryOf(st.ConvertingType)) {
      const WholeFileCounts c = CountWholeFileLines(st.ConvertingType, length);
      const uint64_t per_value = static_cast<uint64_t>(g->value_size + 1);  // with its "," or the CR
      size += static_cast<uint64_t>(c.CHECK) * (g->prefix_size + g->n * per_value + 1);
      if (c.REST > 0) size += g->prefix_size + static_cast<uint64_t>(c.REST) * per_value + 1;
    }
  } else if (st.ConvertingMode == MODE_BLOCK) {
    const OptionsSettingsRecord& o = st.OptionsSettings;
    const uint64_t blocks = o.BlockNumber_X > 0 && o.BlockNumber_Y > 0
                                ? static_cast<uint64_t>(o.BlockNumber_X) * static_cast<uint64_t>(o.BlockNumber_Y)
                                : 0;
    const uint64_t rows = o.BlockSize_Y > 0 ? static_cast<uint64_t>(o.BlockSize_Y) : 0;
    const uint64_t x = o.BlockSize_X > 0 ? static_cast<uint64_t>(o.BlockSize_X) : 0;
    const uint64_t row = 6 + (x > 0 ? 4 * x - 1 : 0);
    size += blocks * (10 + rows * row);
  }
  return size;
}

RunResult WriteListing(const ProgramState& st, ListingInput& input, int64_t length, ListingOutput& output,
                       std::string_view input_name, const ListingDate& date) {
  OutBuffer out(output);
  out.Put(Frame(st, length, input_name, date));
  RunResult result;
  if (st.ConvertingMode == MODE_BLOCK)
    result = BlockBody(st, input, out);
  else if (st.ConvertingMode == MODE_WHOLEFILE)
    result = WholeFileBody(st, input, length, out);
  if (!result.ok()) {
    out.Finish();  // keep what was written: the listing up to the failing read
    return result;
  }
  out.Put(kEndLine, kEndLineSize);
  out.Finish();
  if (out.failed()) return {RunFailure::kWriteOutput, out.error()};
  return {};
}

namespace {

RunResult Fail(RunFailure failure, int error_number) { return {failure, error_number}; }

void SetBlocking(int fd) {
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

}  // namespace

int64_t FileLength(const std::string& path, bool read_write) {
  const int fd = open(path.c_str(), (read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const off_t length = lseek(fd, 0, SEEK_END);
  close(fd);
  return length < 0 ? -1 : static_cast<int64_t>(length);
}

int NotDataError(unsigned mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return ENXIO;
  return ENODEV;
}

RunResult OpenListingInput(const std::string& path, OpenedInput& in) {
  // Non-blocking, so that a FIFO without a writer cannot hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(RunFailure::kOpenInput, errno);
  struct stat sb {};
  if (fstat(fd, &sb) != 0) {
    const int e = errno;
    close(fd);
    return Fail(RunFailure::kOpenInput, e);
  }
  if (!S_ISREG(sb.st_mode) && !S_ISBLK(sb.st_mode)) {
    close(fd);
    return Fail(RunFailure::kInputNotFile, NotDataError(sb.st_mode));
  }
  SetBlocking(fd);
  int64_t length = sb.st_size;
  if (S_ISBLK(sb.st_mode)) {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) {
      const int e = errno;
      close(fd);
      return Fail(RunFailure::kOpenInput, e);
    }
    length = end;
  }
  in = {fd, length, sb.st_dev, sb.st_ino};
  return {};
}

RunResult CheckNotSameFile(int out_fd, const OpenedInput& in) {
  struct stat sb {};
  if (fstat(out_fd, &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_dev == in.dev && sb.st_ino == in.ino)
    return Fail(RunFailure::kSameFile, EBUSY);
  return {};
}

RunResult CreateListingOutput(const std::string& path, const OpenedInput& in, int& fd) {
  fd = -1;
  struct stat sb {};
  if (!path.empty() && stat(path.c_str(), &sb) == 0 && sb.st_dev == in.dev && sb.st_ino == in.ino)
    return Fail(RunFailure::kSameFile, EBUSY);
  // Opened without truncation first: the file is cut only once it is known
  // not to be the input. Non-blocking, so a FIFO without a reader fails
  // instead of hanging.
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (out < 0) return Fail(RunFailure::kCreateOutput, errno);
  if (fstat(out, &sb) != 0) {
    const int e = errno;
    close(out);
    return Fail(RunFailure::kCreateOutput, e);
  }
  if (S_ISREG(sb.st_mode) && sb.st_dev == in.dev && sb.st_ino == in.ino) {
    close(out);
    return Fail(RunFailure::kSameFile, EBUSY);
  }
  SetBlocking(out);
  if (S_ISREG(sb.st_mode) && ftruncate(out, 0) != 0) {
    const int e = errno;
    close(out);
    return Fail(RunFailure::kCreateOutput, e);
  }
  fd = out;
  return {};
}

RunResult ConvertFile(const ProgramState& st, const std::string& input_path, const std::string& output_path,
                      std::string_view input_name, const ListingDate& date) {
  OpenedInput in;
  RunResult result = OpenListingInput(input_path, in);
  if (!result.ok()) return result;
  int out_fd = -1;
  result = CreateListingOutput(output_path, in, out_fd);
  if (!result.ok()) {
    close(in.fd);
    return result;
  }
  FdInput input(in.fd);
  FdOutput output(out_fd);
  result = WriteListing(st, input, in.length, output, input_name, date);
  if (close(out_fd) != 0 && result.ok()) result = {RunFailure::kWriteOutput, errno};
  close(in.fd);
  return result;
}

}  // namespace terevox
