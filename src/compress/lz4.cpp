#include <lz4.h>
#include <lz4hc.h>

#include "base/shared_library.h"
#include "compress/compress.h"

namespace terevox::compress {

namespace {

// liblz4 (its soname from the build), loaded by the first listing or
// --decompress that uses lz4.
#define TEREVOX_LZ4_CALLS(X) X(LZ4_compressBound) X(LZ4_compress_HC) X(LZ4_decompress_safe)
struct Lz4Calls {
  TEREVOX_LZ4_CALLS(TEREVOX_LIBRARY_SLOT)
};

const Lz4Calls* Lz4Library(std::string& why) {
  static const LibraryCalls<Lz4Calls> lz4(TEREVOX_LZ4_SONAME, [](SharedLibrary& library, Lz4Calls& calls) {
    TEREVOX_LZ4_CALLS(TEREVOX_LIBRARY_BIND)
  });
  return lz4.Get(why);
}

}  // namespace

bool Lz4Loaded(std::string& why) { return Lz4Library(why) != nullptr; }

std::vector<uint8_t> Lz4(const uint8_t* in, size_t size) {
  std::string why;
  const Lz4Calls* lz4 = Lz4Library(why);
  if (lz4 == nullptr) return {};  // refused before: Loaded() said why
  // The library reads through the pointer even for no bytes.
  const uint8_t none = 0;
  if (size == 0) in = &none;
  std::vector<uint8_t> out(static_cast<size_t>(lz4->LZ4_compressBound(static_cast<int>(size))));
  const int n = lz4->LZ4_compress_HC(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data()),
                                     static_cast<int>(size), static_cast<int>(out.size()), LZ4HC_CLEVEL_MAX);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

// A block expands at most about 255 times (a match token and its length
// bytes); the library's safe decoder takes a bound of that.
bool UnLz4(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  std::string why;
  const Lz4Calls* lz4 = Lz4Library(why);
  if (size == 0 || lz4 == nullptr) return false;
  const size_t at = out.size(), room = size * 255 + 16;
  out.resize(at + room);
  const int n = lz4->LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data() + at),
                                         static_cast<int>(size), static_cast<int>(room));
  out.resize(at + static_cast<size_t>(n > 0 ? n : 0));
  return n >= 0;
}

}  // namespace terevox::compress
