// The GIF decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return terevox::FuzzPicture(terevox::picture::Format::kGif, data, size);
}
