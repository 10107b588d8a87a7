// The format table, recognition by magic bytes and what every decoder shares.
#include "picture/picture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/threads.h"
#include "picture/decoder.h"

namespace terevox::picture {

namespace detail {

// Does not return: callers rely on the throw to stop decoding, and DecodeAs turns it into kBad.
// Text beyond 255 characters is cut. Error number 0 marks a fault in the content rather than a
// failed read.
void Fail(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw Failure{text, 0};
}

// pos_ is the source offset of the buffer's first byte. A target inside the buffered range, its
// end included, only moves at_: with pos_ 100 and fill_ 50, Seek(150) sets at_ to 50 and the next
// read refills. Any other target empties the buffer. Nothing is read or checked here, so a target
// past the end shows up at the next read.
void Reader::Seek(uint64_t pos) {
  if (pos >= pos_ && pos <= pos_ + fill_) {
    at_ = static_cast<size_t>(pos - pos_);
    return;
  }
  pos_ = pos;
  at_ = fill_ = 0;
}

// Call only when the buffer is used up (at_ == fill_), as pos_ moves past all of it and unread
// bytes would be lost. False means the end of the source; a read error throws.
bool Reader::Refill() {
  pos_ += fill_;
  at_ = fill_ = 0;
  if (pos_ >= source_.Size()) return false;
  ssize_t got;
  do {
    got = source_.ReadAt(pos_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Kept first, since strerror may itself change errno.
    const int error = errno;
    throw Failure{std::strerror(error), error};
  }
  fill_ = static_cast<size_t>(got);
  return fill_ > 0;
}

// False when the source ends before `count` bytes; `out` may then be partly filled.
bool Reader::Bytes(uint8_t* out, size_t count) {
  while (count > 0) {
    if (at_ == fill_ && count >= sizeof buffer_ / 4) {
      // A large read (a wide picture's row) goes straight to `out`: a copy
      // through the buffer took as long again.
      pos_ += fill_;
      // With the buffer empty, pos_ is the reading position itself, so adding `got` below keeps
      // Pos() and a later Seek right.
      at_ = fill_ = 0;
      if (pos_ >= source_.Size()) return false;
      const ssize_t got = source_.ReadAt(pos_, out, count);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        throw Failure{std::strerror(error), error};
      }
      if (got == 0) return false;
      pos_ += static_cast<uint64_t>(got);
      out += got;
      count -= static_cast<size_t>(got);
      continue;
    }
    if (at_ == fill_ && !Refill()) return false;
    const size_t n = std::min(count, fill_ - at_);
    std::memcpy(out, buffer_ + at_, n);
    at_ += n;
    out += n;
    count -= n;
  }
  return true;
}

// Moves even when it returns false; landing exactly on the end still counts as success.
bool Reader::Skip(uint64_t count) {
  const uint64_t target = Pos() + count;
  Seek(target);
  return target <= Size();
}

// Takes signed 64-bit sizes so that a zero or negative result of a header's arithmetic arrives
// here intact and is refused. Exactly `max_pixels` still passes: 16384 x 16384 is 2^28. The
// message gives the limit as a power of two, by counting its trailing zero bits.
void SetSize(Picture& picture, int64_t width, int64_t height, uint64_t max_pixels) {
  const char* name = FormatName(picture.format);
  if (width <= 0 || height <= 0)
    Fail("%s has %s %lld", name, width <= 0 ? "width" : "height", static_cast<long long>(width <= 0 ? width : height));
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > max_pixels)
    Fail("%s is %lld x %lld pixels, more than 2^%d", name, static_cast<long long>(width),
         static_cast<long long>(height), std::countr_zero(max_pixels));
  picture.width = static_cast<uint32_t>(width);
  picture.height = static_cast<uint32_t>(height);
}

// Call after SetSize. `rows` is the most complete rows the data could hold, and it is checked
// before anything is allocated, so a short file claiming a huge size costs no memory. With `exact`
// the count is the true one, and 16 rows present are reported as ending in row 17.
void SizePixels(Picture& picture, uint64_t rows, bool exact, uint64_t file_bytes, bool colours) {
  const char* name = FormatName(picture.format);
  if (rows < picture.height && exact)
    Fail("%s data ends in row %llu of %u", name, static_cast<unsigned long long>(rows + 1), picture.height);
  if (rows < picture.height)
    Fail("%s is %u x %u pixels, more than its %llu bytes can hold", name, picture.width, picture.height,
         static_cast<unsigned long long>(file_bytes));
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  if (colours) {
    picture.colours.assign(count, Colour{});
    return;
  }
  // A large store's pages are taken by several threads at once before it is
  // cleared: one thread's page faults were about half of the time a
  // 4096 x 4096 picture took to decode.
  if (const int shares = Shares(count); shares > 1) {
    // Reserving first fixes the address, so the assign below fills these same pages without
    // reallocating.
    picture.pixels.reserve(count);
    PopulateWrite(picture.pixels.data(), count, shares);
  }
  picture.pixels.assign(count, 0);
}

// One thread below 2 MiB, then one for each whole MiB up to DefaultWorkers(): 5 MiB gives at most
// 5.
int Shares(uint64_t bytes) {
  constexpr uint64_t kShareFrom = uint64_t{1} << 20;
  return bytes < 2 * kShareFrom ? 1 : static_cast<int>(std::min<uint64_t>(bytes / kShareFrom, DefaultWorkers()));
}

// madvise(`advice`) over the whole pages of [data, data + count) (`inner`)
// or the pages that cover it, the pages shared among `shares` threads.
void AdviseInShares(uint8_t* data, size_t count, int shares, int advice, bool inner) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(data), last = first + count;
  // With 4096-byte pages, data at 5000 and a count of 10000, the range ends at 15000: `inner`
  // gives 8192 to 12288, one page, and the covering form 4096 to 16384, three pages.
  const uintptr_t begin = (inner ? first + page - 1 : first) / page * page;
  const uintptr_t end = (inner ? last : last + page - 1) / page * page;
  // An inner range without a whole page can put end before begin, and the unsigned subtraction
  // below would wrap.
  if (end <= begin) return;
  const uintptr_t pages = (end - begin) / page;
  RunShares(shares, [&](int k) {
    // One share's end is computed like the next one's start, so no page is missed or advised
    // twice: 10 pages in 4 shares split at 0, 2, 5, 7 and 10.
    const uintptr_t from = begin + pages * static_cast<uintptr_t>(k) / static_cast<uintptr_t>(shares) * page;
    const uintptr_t to = begin + pages * static_cast<uintptr_t>(k + 1) / static_cast<uintptr_t>(shares) * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, advice);
  });
}

// This advice faults pages in without changing their contents, so the first and last page may also
// hold other data.
void PopulateWrite(uint8_t* data, size_t count, int shares) {
  // (Where the kernel lacks it, the clearing takes the pages instead.)
  AdviseInShares(data, count, shares, MADV_POPULATE_WRITE, false);
}

// Establishes the rule that every index lies within the palette, which no decoder's own output has
// to guarantee.
void CheckIndices(const Picture& picture) {
  if (picture.IsTrueColour()) return;
  const size_t colours = picture.palette.size();
  if (colours == 0) Fail("%s has no palette", FormatName(picture.format));
  // A byte cannot exceed 255, so a full palette needs no scan.
  if (colours >= 256) return;
  const auto bad = std::find_if(picture.pixels.begin(), picture.pixels.end(),
                                [colours](uint8_t index) { return index >= colours; });
  if (bad == picture.pixels.end()) return;
  // Reported counting from 1: at width 320, offset 645 is pixel 6 in row 3.
  const size_t at = static_cast<size_t>(bad - picture.pixels.begin());
  Fail("%s pixel %zu in row %zu uses colour %d, the palette has %zu", FormatName(picture.format),
       at % picture.width + 1, at / picture.width + 1, *bad, colours);
}

}  // namespace detail

// MADV_DONTNEED discards contents, so a page only partly covered, which may hold other heap data,
// must stay out of it.
void ReleasePixels(Picture& picture) {
  std::vector<uint8_t>& pixels = picture.pixels;
  // Only pages of the store alone: the whole pages inside it.
  if (const int shares = detail::Shares(pixels.capacity()); shares > 1)
    detail::AdviseInShares(pixels.data(), pixels.capacity(), shares, MADV_DONTNEED, true);
  // The swap frees the store itself; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels);
}

namespace {

using detail::Failure;

// The length test comes first, so a short head fails to match instead of being read past its end.
bool Is(const uint8_t* head, size_t size, size_t at, std::string_view magic) {
  return size >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
}

bool IsPcx(const uint8_t* h, size_t n) {
  // Maker 0Ah, a known version, no or RLE coding, a known pixel depth, the
  // reserved byte 0 and one to four planes: PCX has no magic of its own, and
  // raw pixels may well begin with 0Ah.
  return n >= 66 && h[0] == 0x0A && (h[1] == 0 || (h[1] >= 2 && h[1] <= 5)) && h[2] <= 1 &&
         (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8) && h[64] == 0 && h[65] >= 1 && h[65] <= 4;
}
bool IsBmp(const uint8_t* h, size_t n) {
  // "BM" alone is too common a start; the info header's size must be one
  // that exists too.
  return Is(h, n, 0, "BM") && n >= 18 && detail::IsBmpInfoSize(detail::Le32(h + 14));
}
bool IsPng(const uint8_t* h, size_t n) { return Is(h, n, 0, "\x89PNG\r\n\x1a\n"); }
bool IsGif(const uint8_t* h, size_t n) { return Is(h, n, 0, "GIF87a") || Is(h, n, 0, "GIF89a"); }
bool IsPbm(const uint8_t* h, size_t n) { return Is(h, n, 0, "FORM") && Is(h, n, 8, "PBM "); }
bool IsIlbm(const uint8_t* h, size_t n) { return Is(h, n, 0, "FORM") && Is(h, n, 8, "ILBM"); }

struct FormatDef {
  Format format;
  const char* name;
  bool (*matches)(const uint8_t* head, size_t size);
  void (*decode)(Source& source, Picture& picture, const detail::Rules& rules);
};

// Recognise tries the entries in this order and the first match wins. PBM and ILBM share a
// decoder, which tells them apart by picture.format.
constexpr FormatDef kFormats[] = {
    {Format::kPcx, "PCX", IsPcx, detail::DecodePcx},
    {Format::kBmp, "BMP", IsBmp, detail::DecodeBmp},
    {Format::kPng, "PNG", IsPng, detail::DecodePng},
    {Format::kGif, "GIF", IsGif, detail::DecodeGif},
    {Format::kPbm, "PBM", IsPbm, detail::DecodeIff},
    {Format::kIlbm, "ILBM", IsIlbm, detail::DecodeIff},
};

const FormatDef& Def(Format format) {
  for (const FormatDef& def : kFormats)
    if (def.format == format) return def;
  // Every Format has an entry above, so only a value outside the enum gets here.
  return kFormats[0];
}

ssize_t RetryRead(int fd, uint8_t* out, size_t count, uint64_t pos) {
  ssize_t got;
  do {
    got = pread(fd, out, count, static_cast<off_t>(pos));
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

// The test against the end also keeps the subtraction below from wrapping.
ssize_t MemorySource::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= bytes_.size()) return 0;
  const size_t n = std::min(count, static_cast<size_t>(bytes_.size() - pos));
  std::memcpy(out, bytes_.data() + pos, n);
  return static_cast<ssize_t>(n);
}

// Reads stop at the size given at construction, even if the file has grown since; pread leaves the
// descriptor's own offset alone.
ssize_t FdSource::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= size_) return 0;
  return RetryRead(fd_, out, static_cast<size_t>(std::min<uint64_t>(count, size_ - pos)), pos);
}

const char* FormatName(Format format) { return Def(format).name; }

// `format` is left untouched when nothing matches.
bool Recognise(const uint8_t* head, size_t size, Format& format) {
  for (const FormatDef& def : kFormats) {
    if (def.matches(head, size)) {
      format = def.format;
      return true;
    }
  }
  return false;
}

Decoded Decode(Source& source, TrueColour true_colour) {
  Decoded result;
  uint8_t head[kHeadBytes];
  size_t got = 0;
  // ReadAt may return fewer bytes than asked for, so the head is gathered in a loop; a file
  // shorter than kHeadBytes is tried with what it has.
  while (got < sizeof head && got < source.Size()) {
    const ssize_t n = source.ReadAt(got, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.status = Decoded::kBad;
      result.error_number = errno;
      result.error = std::strerror(errno);
      return result;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  Format format;
  // The default status is kRaw, so an unrecognised file is no error.
  if (!Recognise(head, got, format)) return result;
  return DecodeAs(source, format, kMaxPixels, true_colour);
}

Decoded DecodeAs(Source& source, Format format, uint64_t max_pixels, TrueColour true_colour) {
  Decoded result;
  // Set before decoding, because decoders take the name for their messages from it, and DecodeIff
  // its choice of layout.
  result.picture.format = format;
  try {
    Def(format).decode(source, result.picture, detail::Rules{max_pixels, true_colour});
    // Inside the try block, as it reports a bad index by throwing too.
    detail::CheckIndices(result.picture);
    result.status = Decoded::kPicture;
  } catch (const Failure& failure) {
    result.status = Decoded::kBad;
    result.error = failure.message;
    result.error_number = failure.error_number;
    // Drops whatever was decoded before the failure, so a kBad result never carries half a
    // picture; only the format remains.
    result.picture = Picture{};
    result.picture.format = format;
  } catch (const std::bad_alloc&) {
    result.status = Decoded::kBad;
    result.error = std::string("not enough memory for this ") + FormatName(format) + " picture";
    result.picture = Picture{};
    result.picture.format = format;
  }
  return result;
}

Decoded DecodeFile(const std::string& path, TrueColour true_colour) {
  Decoded result;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
  // regular-file test below then turns away.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    result.status = Decoded::kBad;
    // errno is taken before close, which could overwrite it.
    result.error_number = errno;
    result.error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {  // only a regular file has content to look at
    close(fd);
    return result;
  }
  // The source only borrows the descriptor, so it is closed here, once decoding has finished with
  // it.
  FdSource source(fd, static_cast<uint64_t>(info.st_size));
  result = Decode(source, true_colour);
  close(fd);
  return result;
}

std::string Describe(const Picture& picture) {
  char text[128];
  if (picture.IsTrueColour()) {
    std::snprintf(text, sizeof text, "%s, %u x %u, %d bits, true colour", FormatName(picture.format), picture.width,
                  picture.height, picture.bits);
    return text;
  }
  std::snprintf(text, sizeof text, "%s, %u x %u, %d bit%s, %zu colour%s", FormatName(picture.format),
                picture.width, picture.height, picture.bits, picture.bits == 1 ? "" : "s",
                picture.palette.size(), picture.palette.size() == 1 ? "" : "s");
  return text;
}

}  // namespace terevox::picture
