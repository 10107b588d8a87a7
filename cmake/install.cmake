# Installation (cmake --install build [--prefix P]) and the checks that the
# manual page and the shell completions keep up with the command line.
include(GNUInstallDirs)

install(TARGETS terevox EXPORT TerevoxTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/terevox.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completions/terevox.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME terevox)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_terevox
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures, where its links look for them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/main-screen.png ${PROJECT_SOURCE_DIR}/docs/panel.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The CMake package: find_package(Terevox) gives Terevox::terevox and
# terevox_add_listing() (examples/listing uses them).
include(CMakePackageConfigHelpers)
set(TEREVOX_CMAKE_DIR lib/cmake/Terevox)
install(EXPORT TerevoxTargets NAMESPACE Terevox:: DESTINATION ${TEREVOX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TerevoxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TerevoxConfig.cmake INSTALL_DESTINATION ${TEREVOX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TerevoxConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TerevoxConfig.cmake ${PROJECT_BINARY_DIR}/TerevoxConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/TerevoxListing.cmake
        DESTINATION ${TEREVOX_CMAKE_DIR})

if(TEREVOX_TESTS)
  add_test(NAME manual_and_completions
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/check_docs.py
                   $<TARGET_FILE:terevox> ${PROJECT_SOURCE_DIR})
  add_test(NAME install_into_prefix
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/check_install.py
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR})
  add_test(NAME example_against_prefix
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/check_example.py
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/examples/listing)
  set_tests_properties(example_against_prefix PROPERTIES TIMEOUT 300)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
