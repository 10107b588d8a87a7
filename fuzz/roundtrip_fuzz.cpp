// The round-trip property: a listing of any bytes, with any options, syntax
// and line ends, decodes to exactly the bytes it lists, however the decoder
// is driven: in pieces of any size on one to four threads, reading the
// listing in short reads of sizes the fuzzer picks, with or without the
// syntax given. A piece boundary must never change what comes out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/listed_bytes.h"
#include "decode/decode.h"
#include "engine/io.h"
#include "engine/listing.h"
#include "engine/listing/syntax.h"
#include "fuzz_options.h"

namespace {

using namespace terevox;

constexpr int64_t kMaxBlockValues = 1 << 14;

// The fuzzer's bytes, taken from the front; zeros past the end.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    const unsigned high = Next();
    return static_cast<uint16_t>(high << 8 | Next());
  }
  std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A listing read in short reads whose sizes cycle through `sizes`; pieces
// read it at their places as any positional input.
class ShortReads : public MemoryDecodeInput {
 public:
  ShortReads(std::string_view text, std::string sizes) : MemoryDecodeInput(text), sizes_(std::move(sizes)) {}
  ssize_t Read(uint8_t* out, size_t count) override {
    const size_t cap = sizes_.empty() ? count : 1 + static_cast<uint8_t>(sizes_[next_++ % sizes_.size()]);
    return MemoryDecodeInput::Read(out, std::min(count, cap));
  }

 private:
  std::string sizes_;
  size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes b(data, size);
  ListingOptions st;
  const uint8_t flags = b.Next();
  const uint8_t remarks = b.Next();
  fuzzing::OptionsFromBytes(st, flags, remarks, [&] { return b.Word(); }, kMaxBlockValues);
  const uint8_t syntax = b.Next();
  st.ListingSyntax = static_cast<Syntax>(syntax % kSyntaxCount);
  st.CrLf = (syntax >> 4) & 1;
  st.ASM_LabelName = (syntax & 0x20) ? "data" : "";
  if (!CheckName(st.ListingSyntax, st.ASM_LabelName).ok()) st.ASM_LabelName.clear();

  // How the decoder is driven.
  const uint8_t drive = b.Next();
  DecodeWork work;
  work.threads = 1 + (drive & 3);
  const uint16_t chunk = b.Word();
  std::string read_sizes;
  for (int k = (drive >> 2) & 7; k > 0; --k) read_sizes += static_cast<char>(b.Next());
  DecodeOptions options;
  if (drive & 0x20) {
    options.syntax_given = true;
    options.syntax = st.ListingSyntax;
  }

  const std::string input = b.Rest();
  std::string listing;
  StringOutput listed(listing);
  MemoryInput in(input);
  if (!WriteListing(st, in, static_cast<int64_t>(input.size()), listed, "in.bin", {3, 5, 2024}).ok()) abort();
  // Pieces from a few bytes to the whole listing.
  work.chunk_bytes = 1 + chunk % (listing.size() + 1);

  std::string decoded;
  StringOutput out(decoded);
  ShortReads reader(listing, read_sizes);
  const DecodeResult r = DecodeListing(reader, out, options, work);
  if (!r.ok() || decoded != testing_support::ListedBytes(st, input)) {
    std::fprintf(stderr, "pieces of %zu bytes on %u threads: %s at %llu:%llu: %s\nlisting starts: %.300s\n",
                 work.chunk_bytes, work.threads, r.ok() ? "other bytes" : "a fault",
                 static_cast<unsigned long long>(r.line), static_cast<unsigned long long>(r.column),
                 r.message.c_str(), listing.c_str());
    abort();
  }
  return 0;
}
