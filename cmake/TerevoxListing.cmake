# terevox_add_listing(OUTPUT out.asm INPUT sheet.png [RECIPE r.tvx] [OPTIONS ...])
#
# Adds the custom command that lists INPUT (relative to the current source
# directory) to OUTPUT (relative to the current binary directory) with
# Terevox::terevox: the options of the recipe file RECIPE first, then
# OPTIONS. The command reruns when INPUT, RECIPE or terevox itself change;
# it also writes OUTPUT.d (unless TEREVOX_DEPFILE is set OFF) and Make and
# Ninja read it, so that every file the listing was made from counts.
# A target that lists OUTPUT among its sources (or depends on it) runs it.

# The terevox installed beside this file writes dependency files.
if(NOT DEFINED TEREVOX_DEPFILE)
  set(TEREVOX_DEPFILE ON)
endif()

function(terevox_add_listing)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "OUTPUT;INPUT;RECIPE" "OPTIONS")
  if(NOT ARG_OUTPUT OR NOT ARG_INPUT)
    message(FATAL_ERROR "terevox_add_listing: OUTPUT and INPUT are needed")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "terevox_add_listing: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH ARG_INPUT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE input)
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} OUTPUT_VARIABLE output)
  set(command Terevox::terevox)
  set(depends ${input})
  if(ARG_RECIPE)
    cmake_path(ABSOLUTE_PATH ARG_RECIPE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE recipe)
    list(APPEND command @${recipe})
    list(APPEND depends ${recipe})
  endif()
  list(APPEND command ${ARG_OPTIONS})
  set(depfile)
  if(TEREVOX_DEPFILE)
    list(APPEND command --depfile=${output}.d)
    set(depfile DEPFILE ${output}.d)
  endif()
  add_custom_command(OUTPUT ${output}
                     COMMAND ${command} ${input} ${output}
                     DEPENDS ${depends} Terevox::terevox
                     ${depfile}
                     COMMENT "Listing ${ARG_INPUT} as ${ARG_OUTPUT}"
                     VERBATIM)
endfunction()
