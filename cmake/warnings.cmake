# Warnings are set on each target the project builds, not globally, so that
# code of others built in the same tree (or a project that includes this one)
# keeps its own flags. TEREVOX_WERROR (CI turns it on) makes them errors.
option(TEREVOX_WERROR "Treat compiler warnings as errors" OFF)

# g++ 12 at -O3 warns of an overlapping copy inside std::string's own
# operator+ (GCC bug 105329, a false positive in the library's code): it stays
# a warning there, so that a Release build with TEREVOX_WERROR still builds.
set(TEREVOX_GCC12_RESTRICT
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-error=restrict>)

function(terevox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TEREVOX_WERROR}>:-Werror ${TEREVOX_GCC12_RESTRICT}>)
endfunction()

# Every compiled target declared under DIR and its subdirectories: called once
# at the end of the top-level CMakeLists.txt, so that a new library, test or
# tool gets the warnings without having to ask for them.
function(terevox_warnings_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      terevox_warnings(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    terevox_warnings_in(${sub})
  endforeach()
endfunction()
