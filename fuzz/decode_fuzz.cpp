// The listing decoder, two ways.
//
// Round trip (first byte even): options, syntax, a label and an input from
// the fuzzer's bytes; the listing of the input must decode to exactly the
// bytes it lists (whole file: the input minus its partial last item; block mode:
// the grid's bytes in order).
//
// Any text (first byte odd): decoding must end with bytes or a fault, never
// crash or hang; reading the text a byte at a time, and decoding it in
// chunks of a few lines on several threads (into mapped output, too), must
// give the same; and bytes it decoded to must survive a listing and decoding
// again.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "support/listed_bytes.h"
#include "decode/decode.h"
#include "engine/listing.h"
#include "engine/listing/syntax.h"
#include "fuzz_options.h"

namespace {

using namespace terevox;

// Keeps each run small: block grids list at most this many values, decoded
// output stops (as a full disk) after this many bytes.
constexpr int64_t kMaxBlockValues = 1 << 14;
constexpr size_t kMaxOutput = 1 << 20;

class CappedOutput : public ListingOutput {
 public:
  bool Write(const char* data, size_t count) override {
    if (text.size() + count > kMaxOutput) {
      errno = ENOSPC;
      return false;
    }
    text.append(data, count);
    return true;
  }
  std::string text;
};

class PieceInput : public DecodeInput {
 public:
  explicit PieceInput(std::string_view bytes) : bytes_(bytes) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    if (bytes_.empty() || count == 0) return 0;
    out[0] = static_cast<uint8_t>(bytes_[0]);
    bytes_.remove_prefix(1);
    return 1;
  }

 private:
  std::string_view bytes_;
};

struct Decoded {
  DecodeResult result;
  std::string bytes;
};

// Into a file in memory, through mapped windows where `work` says chunks
// of a positional listing; what one decoder reads on is written behind
// them, as far as the cap.
class MappedOutput : public ListingOutput {
 public:
  MappedOutput() : fd_(memfd_create("decoded", MFD_CLOEXEC)) {
    if (fd_ < 0) abort();
  }
  ~MappedOutput() override { close(fd_); }
  int fd() const { return fd_; }
  bool Write(const char* data, size_t count) override {
    if (lseek(fd_, 0, SEEK_CUR) + static_cast<off_t>(count) > static_cast<off_t>(kMaxOutput)) {
      errno = ENOSPC;
      return false;
    }
    return write(fd_, data, count) == static_cast<ssize_t>(count);
  }
  std::string Bytes() const {
    std::string bytes(static_cast<size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    if (pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) abort();
    return bytes;
  }

 private:
  int fd_;
};

// One pass through the buffer, unless `work` says chunks on threads.
Decoded Decode(std::string_view listing, const DecodeOptions& options, bool bytewise, DecodeWork work = {0, 1},
               bool mapped = false) {
  Decoded d;
  CappedOutput capped;
  MappedOutput file;
  if (mapped) {
    work.mapped_fd = file.fd();
    work.map_sparse = true;
  }
  ListingOutput& out = mapped ? static_cast<ListingOutput&>(file) : capped;
  if (bytewise) {
    PieceInput in(listing);
    d.result = DecodeListing(in, out, options, work);
  } else {
    MemoryDecodeInput in(listing);
    d.result = DecodeListing(in, out, options, work);
  }
  d.bytes = mapped ? file.Bytes() : std::move(capped.text);
  return d;
}

std::string Listing(const ListingOptions& st, const std::string& input) {
  std::string listing;
  StringOutput out(listing);
  MemoryInput in(input);
  if (!WriteListing(st, in, static_cast<int64_t>(input.size()), out, "in.bin", {3, 5, 2024}).ok()) abort();
  return listing;
}

[[noreturn]] void Fail(const char* what, const std::string& listing, const Decoded& d) {
  std::fprintf(stderr, "%s\n  fault %d at %llu:%llu: %s\n  listing starts: %.300s\n", what, d.result.fault,
               static_cast<unsigned long long>(d.result.line), static_cast<unsigned long long>(d.result.column),
               d.result.message.c_str(), listing.c_str());
  abort();
}

void RoundTrip(const uint8_t* data, size_t size) {
  size_t pos = 0;
  auto byte = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
  ListingOptions st;
  const uint8_t flags = byte();
  const uint8_t remarks = byte();
  fuzzing::OptionsFromBytes(st, static_cast<uint8_t>(flags >> 1), remarks,
                            [&] {
                              const unsigned high = byte();
                              return static_cast<uint16_t>(high << 8 | byte());
                            }, kMaxBlockValues);
  // A label that an assembler takes as one: letters, digits, "_" and code
  // page 437's upper half, not a data directive.
  const size_t label_length = byte() % 21;
  std::string label;
  for (size_t k = 0; k < label_length; ++k) {
    const uint8_t c = byte();
    label += static_cast<char>(c >= 0x80 ? c : "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789"[c % 63]);
  }
  if (!label.empty() && label[0] >= '0' && label[0] <= '9') label[0] = '_';
  if (label.size() == 2 && (label[0] | 0x20) == 'd' && std::strchr("bwdBWD", label[1]) != nullptr) label = "x";
  // Every syntax, and a name it takes (the command line refuses others).
  const uint8_t syntax = byte();
  st.ListingSyntax = static_cast<Syntax>(syntax % kSyntaxCount);
  st.CrLf = (syntax >> 3) & 1;
  if (!CheckName(st.ListingSyntax, label).ok()) label.clear();
  st.ASM_LabelName = label;
  const std::string input(reinterpret_cast<const char*>(data + pos), size - pos);
  if ((syntax & 0x10) && st.ConvertingMode == MODE_WHOLEFILE) {  // a part of the input
    st.ListOffset = static_cast<int64_t>(input.size() * (syntax >> 5) / 8);
    st.ListLength = static_cast<int64_t>(input.size()) - st.ListOffset - (syntax >> 5);
    if (st.ListLength < 0) st.ListLength = 0;
  }

  const std::string listing = Listing(st, input);
  // In chunks of a few lines on threads, but not so many chunks that
  // starting their threads takes the time.
  const size_t chunk = std::max<size_t>(64 + (flags >> 4) * 32, listing.size() / 16);
  const Decoded d = Decode(listing, DecodeOptions{}, false, {chunk, 2}, (listing.size() & 1) != 0);
  if (!d.result.ok()) Fail("the listing did not decode", listing, d);
  if (d.bytes != testing_support::ListedBytes(st, input)) Fail("the listing decoded to other bytes", listing, d);
  if (!(d.result.syntaxes & SyntaxBit(st.ListingSyntax))) Fail("not recognised as its syntax", listing, d);
}

void AnyText(const uint8_t* data, size_t size) {
  DecodeOptions options;
  const uint8_t flags = size > 0 ? data[0] : 0;
  options.radix16 = (flags & 2) != 0;
  options.syntax_given = (flags & 4) != 0;
  options.syntax = static_cast<Syntax>((flags >> 3) % kSyntaxCount);
  const std::string_view text(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));
  const Decoded whole = Decode(text, options, false);
  auto same = [&](const Decoded& other) {
    return whole.result.fault == other.result.fault && whole.result.line == other.result.line &&
           whole.result.column == other.result.column && whole.result.message == other.result.message &&
           whole.result.syntaxes == other.result.syntaxes && (!whole.result.ok() || whole.bytes == other.bytes);
  };
  const Decoded bytewise = Decode(text, options, true);
  if (!same(bytewise)) Fail("reading a byte at a time decoded otherwise", std::string(text), bytewise);
  const size_t chunk = std::max<size_t>(8 + (flags >> 6) * 24, text.size() / 32);
  const Decoded chunked = Decode(text, options, (flags & 0x20) != 0, {chunk, 2}, (flags & 0x40) != 0);
  if (!same(chunked)) Fail("decoding in chunks decoded otherwise", std::string(text), chunked);
  if (whole.result.fault && (whole.result.line == 0 || whole.result.column == 0 || whole.result.message.empty()))
    Fail("a fault without its place", std::string(text), whole);
  if (!whole.result.ok()) return;
  ListingOptions st;
  st.SetDefaultOptions();
  const std::string listing = Listing(st, whole.bytes);
  const Decoded again = Decode(listing, DecodeOptions{}, false);
  if (!again.result.ok() || again.bytes != whole.bytes) Fail("decoded bytes did not survive a listing", listing, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && (data[0] & 1) != 0)
    AnyText(data, size);
  else
    RoundTrip(data, size);
  return 0;
}
