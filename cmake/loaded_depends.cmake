# The Debian dependencies of libraries the program loads with dlopen (by
# soname): dpkg-shlibdeps reads only the binary's NEEDED entries, so these
# are looked up as it would look them up — the package that holds the
# library on this machine, and that package's shlibs line for the soname
# ("libspng 0 libspng0 (>= 0.7.3)"). Without dpkg the list stays empty.
function(terevox_loaded_depends out)
  find_program(TEREVOX_DPKG_QUERY dpkg-query)
  set(depends "")
  foreach(soname ${ARGN})
    if(NOT TEREVOX_DPKG_QUERY OR NOT soname MATCHES "^(.+)\\.so\\.([^.]+)$")
      continue()
    endif()
    set(key "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    find_library(library_${soname} NAMES ${soname})
    if(NOT library_${soname})
      message(WARNING "${soname} not found: the package's Depends will not name it")
      continue()
    endif()
    get_filename_component(real "${library_${soname}}" REALPATH)
    # A merged /usr: the package may list the file under /lib.
    string(REGEX REPLACE "^/usr/" "/" unmerged "${real}")
    execute_process(COMMAND ${TEREVOX_DPKG_QUERY} -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
      execute_process(COMMAND ${TEREVOX_DPKG_QUERY} -S "${unmerged}" OUTPUT_VARIABLE owner ERROR_QUIET
                      RESULT_VARIABLE failed)
    endif()
    string(REGEX MATCH "^[^:]+" package "${owner}")
    if(failed OR NOT package)
      message(WARNING "no package holds ${real}: the package's Depends will not name ${soname}")
      continue()
    endif()
    execute_process(COMMAND ${TEREVOX_DPKG_QUERY} --control-show ${package} shlibs OUTPUT_VARIABLE shlibs ERROR_QUIET)
    if(shlibs MATCHES "(^|\n)${key} ([^\n]+)")
      list(APPEND depends "${CMAKE_MATCH_2}")
    else()
      list(APPEND depends "${package}")
    endif()
  endforeach()
  list(JOIN depends ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
