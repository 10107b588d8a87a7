# Run by cpack after it has installed into its staging folder: Debian keeps
# manual pages gzip-compressed, without a name or time in the header (-n), so
# the same commit packs the same .deb.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*.[1-9]")
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
