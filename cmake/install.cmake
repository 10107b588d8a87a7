# Installation (cmake --install build [--prefix P]) and the checks that the
# manual page and the shell completions keep up with the command line.
include(GNUInstallDirs)

install(TARGETS terevox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/terevox.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completions/terevox.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME terevox)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_terevox
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures, where its links look for them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/main-screen.png ${PROJECT_SOURCE_DIR}/docs/panel.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

if(TEREVOX_TESTS)
  add_test(NAME manual_and_completions
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/check_docs.py
                   $<TARGET_FILE:terevox> ${PROJECT_SOURCE_DIR})
  add_test(NAME install_into_prefix
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/check_install.py
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
