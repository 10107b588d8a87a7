# What --version prints: the project version and, when built from a Git
# checkout, the commit. The header is regenerated on every build but only
# rewritten when its text changes, so an unchanged checkout rebuilds nothing;
# it holds no date, so the same commit always builds the same program.
set(TEREVOX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
add_custom_target(terevox_version_header
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/build_version.h.in
          -DOUTPUT=${TEREVOX_GENERATED_DIR}/build_version.h
          -P ${CMAKE_CURRENT_LIST_DIR}/build_version.cmake
  BYPRODUCTS ${TEREVOX_GENERATED_DIR}/build_version.h
  COMMENT "Version text"
  VERBATIM)
# Link this to the target whose code prints the version.
add_library(terevox_build_version INTERFACE)
target_include_directories(terevox_build_version INTERFACE ${TEREVOX_GENERATED_DIR})
add_dependencies(terevox_build_version terevox_version_header)
