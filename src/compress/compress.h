// The two formats a listing's data can be packed in, each stream behind
// its length in bytes as a 16-bit little-endian word (the word not
// counted), so that an unpacking routine finds where the stream ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terevox::compress {

enum class Format : int8_t { kNone, kPackBits, kLz4 };

// The name the options and the listing use ("packbits", "lz4"); "" for kNone.
std::string_view FormatName(Format format);
// The format of a name, or nullopt.
std::optional<Format> FormatOf(std::string_view name);

// The largest stream and the largest unpacked piece a length word and one
// 8086 segment hold.
inline constexpr size_t kMaxStream = 65535;
inline constexpr size_t kMaxPiece = 65535;

// PackBits (Apple TN1023): header n in 0..127 copies the next n+1 bytes,
// n in 129..255 repeats the next byte 257-n times, 128 is skipped. The
// encoding is the shortest the format allows for the input.
std::vector<uint8_t> PackBits(const uint8_t* in, size_t size);
// The LZ4 block format (no frame), by liblz4's high-compression mode at its
// best level.
std::vector<uint8_t> Lz4(const uint8_t* in, size_t size);
// Whether the library `format` needs (liblz4 for kLz4, loaded on first
// use) is there; else false with `why`: "cannot pack or unpack lz4 streams:
// liblz4.so.1: ...". Pack and Unpack take it to be there.
bool Loaded(Format format, std::string& why);

// The payload of one stream in `format` (not kNone), without its length word.
std::vector<uint8_t> Pack(Format format, const uint8_t* in, size_t size);

// Unpacks one payload (no length word) and appends it to `out`; false when
// the payload is not a valid stream of the format (`out` then holds what
// came before the fault).
bool Unpack(Format format, const uint8_t* in, size_t size, std::vector<uint8_t>& out);

// Unpacks a sequence of streams, each with its length word, and appends
// them to `out`; false when one is cut short or invalid.
bool UnpackStreams(Format format, const uint8_t* in, size_t size, std::vector<uint8_t>& out);

}  // namespace terevox::compress
