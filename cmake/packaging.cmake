# Installing and packaging: the tool in bin/, the stubs (one per target) in lib/selfdoc/ where
# the tool looks for them, the manual page and the bundled guide. A stub is copied byte for
# byte, never stripped or relinked (install(PROGRAMS), not install(TARGETS), and
# CPACK_STRIP_FILES off): it was stripped before it was stamped, and its size is the
# DocumentOffset of every document built from it.
include(GNUInstallDirs)

set(SELFDOC_STUB_DIR lib/selfdoc)

if(TARGET selfdoc)
  install(PROGRAMS $<TARGET_FILE:selfdoc> DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page is written by hand (docs/selfdoc.1); the build puts the version in.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/selfdoc.1 ${CMAKE_BINARY_DIR}/selfdoc.1.gz
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/manpage.sh ${PROJECT_VERSION}
            ${CMAKE_CURRENT_SOURCE_DIR}/docs/selfdoc.1 ${CMAKE_BINARY_DIR}/selfdoc.1
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/manpage.sh ${CMAKE_CURRENT_SOURCE_DIR}/docs/selfdoc.1
    COMMENT "Writing the manual page selfdoc.1"
    VERBATIM)
  add_custom_target(selfdoc_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/selfdoc.1)
  install(FILES ${CMAKE_BINARY_DIR}/selfdoc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET selfdoc_stubs)
  install(PROGRAMS ${SELFDOC_STUBS} DESTINATION ${SELFDOC_STUB_DIR})
  # The hashes of the stubs, written by the stamp step beside them: verify's list of genuine
  # viewers.
  install(FILES ${CMAKE_BINARY_DIR}/selfdoc-stubs.sha256 DESTINATION ${SELFDOC_STUB_DIR})
endif()
if(TARGET selfdoc_guide)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/selfdoc-guide DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES README.md docs/format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME selfdoc)
set(CPACK_PACKAGE_VENDOR "selfdoc")
set(CPACK_PACKAGE_CONTACT "selfdoc developers <dev@selfdoc.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-displaying documents: one executable that shows its own text")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A self-displaying document is one executable file: a small viewer with a\n"
  "compressed text appended, which shows the text in an 80 x 25 text-mode viewer\n"
  "in the terminal, as one section or as a contents menu of up to 250 sections.\n"
  "The selfdoc tool builds, inspects, extracts and verifies such documents.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libinih1, libssl3, libicu72, libcmark-gfm0.29.0.gfm.6, libcmark-gfm-extensions0.29.0.gfm.6, libre2-9")
endif()
# The stubs are static and need nothing; the tool's libraries are found by the scan. A document
# prints through a CUPS server, which it reaches by IPP without any library of CUPS.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
