#include <lz4.h>
#include <lz4hc.h>

#include "compress/compress.h"

namespace terevox::compress {

std::vector<uint8_t> Lz4(const uint8_t* in, size_t size) {
  // The library reads through the pointer even for no bytes.
  const uint8_t none = 0;
  if (size == 0) in = &none;
  std::vector<uint8_t> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
  const int n = LZ4_compress_HC(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(size), static_cast<int>(out.size()), LZ4HC_CLEVEL_MAX);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

// A block expands at most about 255 times (a match token and its length
// bytes); the library's safe decoder takes a bound of that.
bool UnLz4(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  if (size == 0) return false;
  const size_t at = out.size(), room = size * 255 + 16;
  out.resize(at + room);
  const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data() + at),
                                    static_cast<int>(size), static_cast<int>(room));
  out.resize(at + static_cast<size_t>(n > 0 ? n : 0));
  return n >= 0;
}

}  // namespace terevox::compress
