/*
 * Routes packing work through one table with a row per format, each holding its name, codec
 * functions and library check. Every public call but UnpackStreams looks up a row itself, and
 * kNone has none: its name is empty, Loaded accepts it, Pack copies the input and Unpack refuses.
 * UnpackStreams splits framed data and hands each payload to Unpack.
 */
#include "compress/compress.h"

#include <array>

namespace terevox::compress {

bool UnpackBits(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
bool UnLz4(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
bool Lz4Loaded(std::string& why);

namespace {

bool NothingToLoad(std::string&) { return true; }

struct FormatRow {
  Format format;
  std::string_view name;
  std::vector<uint8_t> (*pack)(const uint8_t*, size_t);
  bool (*unpack)(const uint8_t*, size_t, std::vector<uint8_t>&);
  bool (*loaded)(std::string& why);  // the library the format needs
};

constexpr std::array<FormatRow, 2> kFormats{{
    {Format::kPackBits, "packbits", PackBits, UnpackBits, NothingToLoad},
    {Format::kLz4, "lz4", Lz4, UnLz4, Lz4Loaded},
}};

const FormatRow* RowOf(Format format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return &row;
  return nullptr;
}

}  // namespace

std::string_view FormatName(Format format) {
  const FormatRow* row = RowOf(format);
  return row != nullptr ? row->name : std::string_view();
}

std::optional<Format> FormatOf(std::string_view name) {
  for (const FormatRow& row : kFormats)
    if (row.name == name) return row.format;
  return std::nullopt;
}

// The row's check leaves its reason in `why`, which is then wrapped in the full message; a format
// without a row needs no library and passes.
bool Loaded(Format format, std::string& why) {
  const FormatRow* row = RowOf(format);
  if (row == nullptr || row->loaded(why)) return true;
  why = "cannot pack or unpack " + std::string(row->name) + " streams: " + why;
  return false;
}

std::vector<uint8_t> Pack(Format format, const uint8_t* in, size_t size) {
  const FormatRow* row = RowOf(format);
  return row != nullptr ? row->pack(in, size) : std::vector<uint8_t>(in, in + size);
}

bool Unpack(Format format, const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  const FormatRow* row = RowOf(format);
  return row != nullptr && row->unpack(in, size, out);
}

// Bytes 05 01 give a payload of 5 + 256 = 261 bytes. Both length checks subtract from `size`, with
// `i` never past it, so they can't wrap. Streams unpacked before a failure stay in `out`.
bool UnpackStreams(Format format, const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < size;) {
    if (size - i < 2) return false;
    const size_t n = in[i] | size_t{in[i + 1]} << 8;
    i += 2;
    if (size - i < n || !Unpack(format, in + i, n, out)) return false;
    i += n;
  }
  return true;
}

}  // namespace terevox::compress
