# Run by cpack after it has installed into its staging folder: Debian keeps
# manual pages gzip-compressed, without a name or time in the header (-n), so
# the same commit packs the same .deb.
# The changelog likewise.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB_RECURSE pages "${staged}/share/man/*.[1-9]")
file(GLOB changelogs "${staged}/share/doc/*/changelog")
foreach(file ${pages} ${changelogs})
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${file}")
  endif()
endforeach()
