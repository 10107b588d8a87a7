# The fuzz targets: fuzz/<name>_fuzz.cpp, each with its seed corpus in
# fuzz/corpus/<name>/ and the inputs that once broke it in
# fuzz/regressions/<name>/.
set(TEREVOX_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TEREVOX_FUZZ_TARGETS panels keydecoder cmdline listing pcx bmp png gif iff decode roundtrip pieces palette)

# What every target links: each layer (a static library gives a target only
# what it uses) and the headless platform.
get_property(layers GLOBAL PROPERTY TEREVOX_LAYERS)
set(TEREVOX_FUZZ_LINKS terevox::headless)
foreach(layer ${layers})
  list(APPEND TEREVOX_FUZZ_LINKS terevox::${layer})
endforeach()
