/*
 * Each function keeps its library's call table in a function-local static, which the language
 * constructs once, on the first call, even if several threads arrive together; Get then hands out
 * the table.
 */
#include "picture/libraries.h"

// The sonames come from the build (cmake/dependencies.cmake).
namespace terevox::picture {

const SpngCalls* Spng(std::string& why) {
  static const LibraryCalls<SpngCalls> spng(TEREVOX_SPNG_SONAME, [](SharedLibrary& library, SpngCalls& calls) {
    TEREVOX_SPNG_CALLS(TEREVOX_LIBRARY_BIND)
  });
  return spng.Get(why);
}

const GifCalls* Gif(std::string& why) {
  static const LibraryCalls<GifCalls> gif(TEREVOX_GIF_SONAME, [](SharedLibrary& library, GifCalls& calls) {
    TEREVOX_GIF_CALLS(TEREVOX_LIBRARY_BIND)
  });
  return gif.Get(why);
}

}  // namespace terevox::picture
