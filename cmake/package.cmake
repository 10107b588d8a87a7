# The Debian package: (cd build && cpack -G DEB) writes
# terevox_VERSION_ARCH.deb of what cmake --install puts under /usr; .ci/deb
# builds it with Debian's hardening flags and checks it with lintian.
set(TEREVOX_DEB_MAINTAINER "Terevox maintainers <maintainers@terevox.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME terevox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a binary file into assembler source (DB/DW/DD lines)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Terevox lists a binary file - a font, a picture, sprites, a table - as
assembler data lines to include in a program: whole files as bytes, words or
double words, or a grid of blocks cut out of a raw picture.
.
It is a full-screen keyboard program in the style of a DOS utility and a
batch command line for build scripts, which writes the same listing.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEREVOX_DEB_MAINTAINER}")
# Depends from the libraries the binary links (dpkg-shlibdeps), and from
# those it loads when a run needs one, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(${CMAKE_CURRENT_LIST_DIR}/loaded_depends.cmake)
terevox_loaded_depends(CPACK_DEBIAN_PACKAGE_DEPENDS ${TEREVOX_LOADED_SONAMES})
# The licence in Debian's machine-readable form, and the changelog (a native
# package: changelog.gz, compressed by deb_prebuild.cmake).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${CMAKE_CURRENT_LIST_DIR}/deb/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_prebuild.cmake)
include(CPack)
