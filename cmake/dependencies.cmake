# Every library and tool the build needs, looked for once, before any target:
# a missing one stops the configuration with the Debian package that brings
# it (tools/setup installs them all).
function(terevox_need found package what)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                        "(tools/setup${ARGN} installs every package this build needs)")
  endif()
endfunction()

find_package(PkgConfig QUIET)
terevox_need(PkgConfig_FOUND pkg-config "pkg-config")

set(CURSES_NEED_WIDE TRUE)
set(CURSES_NEED_NCURSES TRUE)
find_package(Curses QUIET)
terevox_need(CURSES_FOUND libncurses-dev "ncursesw")

# Pictures in and the preview's PNG out; giflib ships no pkg-config file.
pkg_check_modules(SPNG QUIET IMPORTED_TARGET GLOBAL spng)
terevox_need(SPNG_FOUND libspng-dev "libspng (spng.pc)")
find_path(GIF_INCLUDE_DIR gif_lib.h)
find_library(GIF_LIBRARY gif)
terevox_need(GIF_INCLUDE_DIR libgif-dev "giflib (gif_lib.h)")
terevox_need(GIF_LIBRARY libgif-dev "giflib (libgif)")

# The LZ4 block format of compressed listings, by the library's own
# high-compression mode.
pkg_check_modules(LZ4 QUIET IMPORTED_TARGET GLOBAL liblz4)
terevox_need(LZ4_FOUND liblz4-dev "liblz4 (liblz4.pc)")

# The libraries the program loads when a run first needs one (dlopen), not
# at start-up: libspng and giflib for pictures, liblz4 for lz4 streams,
# ncursesw for the full-screen program. Their headers are used at build
# time; the code takes these names (compile definitions) and so does the
# Debian package's Depends (cmake/package.cmake).
set(TEREVOX_SPNG_SONAME libspng.so.0)
set(TEREVOX_GIF_SONAME libgif.so.7)
set(TEREVOX_LZ4_SONAME liblz4.so.1)
set(TEREVOX_CURSES_SONAME libncursesw.so.6)
set(TEREVOX_LOADED_SONAMES ${TEREVOX_SPNG_SONAME} ${TEREVOX_GIF_SONAME} ${TEREVOX_LZ4_SONAME} ${TEREVOX_CURSES_SONAME})

# The program alone needs neither GoogleTest nor Python: without them the
# tests are off unless asked for, and asked for they are required.
find_package(GTest QUIET)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT DEFINED TEREVOX_TESTS AND NOT (GTest_FOUND AND Python3_FOUND))
  message(STATUS "No tests: GoogleTest or Python 3 not found (tools/setup --tests installs them)")
endif()
if(GTest_FOUND AND Python3_FOUND)
  set(tests_default ON)
else()
  set(tests_default OFF)
endif()
option(TEREVOX_TESTS "Build the tests (needs GoogleTest and Python 3)" ${tests_default})

if(TEREVOX_TESTS)
  terevox_need(GTest_FOUND libgtest-dev "GoogleTest" " --tests")
  terevox_need(Python3_FOUND python3 "Python 3" " --tests")
endif()
