# The fuzz targets: fuzz/<name>_fuzz.cpp, each with its seed corpus in
# fuzz/corpus/<name>/ and the inputs that once broke it in
# fuzz/regressions/<name>/. A target whose code under test has not landed yet
# is listed only when its header exists.
set(TEREVOX_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TEREVOX_FUZZ_TARGETS panels)
foreach(pair "keydecoder;platform/keydecoder.h" "cmdline;cli/batch.h" "listing;engine/listing.h"
             "pcx;picture/picture.h" "bmp;picture/picture.h" "png;picture/picture.h" "gif;picture/picture.h"
             "iff;picture/picture.h"
             "decode;engine/decode.h")
  list(GET pair 0 name)
  list(GET pair 1 header)
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${header} AND EXISTS ${TEREVOX_FUZZ_DIR}/${name}_fuzz.cpp)
    list(APPEND TEREVOX_FUZZ_TARGETS ${name})
  endif()
endforeach()

# What every target links: each layer (a static library gives a target only
# what it uses) and the headless platform.
get_property(layers GLOBAL PROPERTY TEREVOX_LAYERS)
set(TEREVOX_FUZZ_LINKS terevox::headless)
foreach(layer ${layers})
  list(APPEND TEREVOX_FUZZ_LINKS terevox::${layer})
endforeach()
