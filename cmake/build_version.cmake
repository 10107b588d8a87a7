# cmake -DSOURCE_DIR= -DVERSION= -DTEMPLATE= -DOUTPUT= -P build_version.cmake
# Writes OUTPUT from TEMPLATE with the Git commit of SOURCE_DIR, if it is the
# top of a checkout (not a tarball unpacked inside some other repository).
set(TEREVOX_COMMIT "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE TEREVOX_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(TEREVOX_COMMIT AND changes)
      string(APPEND TEREVOX_COMMIT ", with local changes")
    endif()
  endif()
endif()
if(TEREVOX_COMMIT)
  set(TEREVOX_COMMIT_LINE "\"Git commit ${TEREVOX_COMMIT}\\n\"")
else()
  set(TEREVOX_COMMIT_LINE "")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
