// The picture libraries, libspng (PNG in, and the preview's PNG out) and
// giflib, loaded on the first picture that needs one: a run that lists
// bytes loads neither. Each table holds the calls Terevox makes, named as
// in the library's header.
#pragma once

#include <gif_lib.h>
#include <spng.h>

#include <string>

#include "base/shared_library.h"

namespace terevox::picture {

#define TEREVOX_SPNG_CALLS(X)                                                                                     \
  X(spng_ctx_new) X(spng_ctx_free) X(spng_strerror) X(spng_set_png_stream) X(spng_set_crc_action)                 \
  X(spng_set_chunk_limits) X(spng_get_ihdr) X(spng_get_plte) X(spng_decode_image) X(spng_decoded_image_size)      \
  X(spng_get_row_info) X(spng_decode_row) X(spng_decode_chunks) X(spng_set_ihdr) X(spng_encode_image)             \
  X(spng_encode_row)
struct SpngCalls {
  TEREVOX_SPNG_CALLS(TEREVOX_LIBRARY_SLOT)
};

#define TEREVOX_GIF_CALLS(X)                                                                                      \
  X(DGifOpen) X(DGifCloseFile) X(DGifGetRecordType) X(DGifGetExtension) X(DGifGetExtensionNext)                   \
  X(DGifGetImageDesc) X(DGifGetLine) X(GifErrorString)
struct GifCalls {
  TEREVOX_GIF_CALLS(TEREVOX_LIBRARY_SLOT)
};

// The library's calls, loaded on the first call; null when it cannot be
// loaded, with `why` in the dynamic loader's words (naming the library).
const SpngCalls* Spng(std::string& why);
const GifCalls* Gif(std::string& why);

}  // namespace terevox::picture
