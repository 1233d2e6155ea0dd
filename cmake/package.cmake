# `cmake --build build --target package`: a Debian package on POSIX, whose
# dependencies dpkg-shlibdeps computes from the programs; a zip on Windows.
set(CPACK_PACKAGE_NAME vornikat)
set(CPACK_PACKAGE_VENDOR "VORNIKAT developers")
set(CPACK_PACKAGE_CONTACT "VORNIKAT developers <vornikat@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "give files unique names, DOS-style")
set(CPACK_PACKAGE_DESCRIPTION
    "Renames, moves or copies files matching DOS wildcard patterns to unique
names built from the date, a sequence number or letters, or a template;
never overwrites a file and never deletes a source before its copy is
checked.")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Only the programs' code is shipped; command.com was stripped when it was
  # built, before its fingerprint was taken.
  set(CPACK_STRIP_FILES ON)

  # What Debian asks of every package: the licence and the changes, the
  # changelog and the man page compressed without a time stamp.
  set(packageDocDir ${CMAKE_CURRENT_BINARY_DIR}/generated/doc)
  set(packageChangelog ${packageDocDir}/changelog.gz)
  add_custom_command(OUTPUT ${packageChangelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packageDocDir}
    COMMAND sh -c "gzip -9nc '${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog' >'${packageChangelog}'"
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(package_docs ALL DEPENDS ${packageChangelog})
  install(FILES cmake/debian/copyright ${packageChangelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME vornikat)
endif()
include(CPack)
