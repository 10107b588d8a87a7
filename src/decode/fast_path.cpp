// The table behind the fast path's digit pairs.
#include "decode/fast_path.h"

#include <memory>

namespace terevox::decoding {

namespace {

struct PairTable {
  std::unique_ptr<uint16_t[]> value{new uint16_t[65536]};
  PairTable() {
    for (unsigned i = 0; i < 65536; ++i) {
      const unsigned hi = kChars.digit[i & 255], lo = kChars.digit[i >> 8];
      value[i] = static_cast<uint16_t>(hi < 16 && lo < 16 ? hi * 16 + lo : 0x100);
    }
  }
};

}  // namespace

const uint16_t* Pairs() {
  static const PairTable table;
  return table.value.get();
}

}  // namespace terevox::decoding
