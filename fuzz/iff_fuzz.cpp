// The IFF decoder on arbitrary bytes: PBM when the form says so, else ILBM.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool pbm = size >= 12 && std::memcmp(data + 8, "PBM ", 4) == 0;
  return terevox::FuzzPicture(pbm ? terevox::picture::Format::kPbm : terevox::picture::Format::kIlbm, data, size);
}
