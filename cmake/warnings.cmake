# Warnings are set on each target the project builds, not globally, so that
# code of others built in the same tree (or a project that includes this one)
# keeps its own flags. TEREVOX_WERROR (CI turns it on) makes them errors.
option(TEREVOX_WERROR "Treat compiler warnings as errors" OFF)

function(terevox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TEREVOX_WERROR}>:-Werror>)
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
