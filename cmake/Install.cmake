# Installs the window program and the command-line converter as a desktop
# program (a menu entry and its icon), and describes the Debian package that
# `cpack -G DEB` makes from the build directory.
include(GNUInstallDirs)

install(TARGETS lantrevo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT LANTREVO_WINDOW)
  return()
endif()
install(TARGETS lantrevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The launchers a timetabler under Wine starts, to be copied into its
# prefix: one for 64-bit prefixes, one for 32-bit ones. Windows programs,
# not Linux libraries, hence not in the multiarch library directory.
if(LANTREVO_WINDOWS_LAUNCHER)
  install(PROGRAMS ${LANTREVO_LAUNCHER_64} DESTINATION lib/lantrevo/windows)
  install(PROGRAMS ${LANTREVO_LAUNCHER_32} DESTINATION lib/lantrevo/windows/win32)
endif()

set(LANTREVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${LANTREVO_PACKAGING_DIR}/lantrevo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LANTREVO_PACKAGING_DIR}/icons/lantrevo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered from the SVG once and kept in the tree, so the build needs no
# image tools: convert -background none -density 300 lantrevo.svg -resize 48x48 lantrevo-48.png
install(FILES ${LANTREVO_PACKAGING_DIR}/icons/lantrevo-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME lantrevo.png)

set(CPACK_PACKAGE_NAME lantrevo)
set(CPACK_PACKAGE_VENDOR Lantrevo)
set(CPACK_PACKAGE_CONTACT "Lantrevo <equipo@lantrevo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Exchange of school data between SAGA and the Merivane timetabler")
# The summary becomes the first line of the package description; CPack
# indents the lines below it and turns the empty line into " .".
set(CPACK_PACKAGE_DESCRIPTION
    "Lantrevo reads the subjects, teachers, rooms and groups of a SAGA document
and writes the dBase exchange tables that the Merivane timetabler imports.
It then reads the timetabler's solution back and writes the timetable into
the SAGA document.

The package holds the window program (lantrevo), a command-line
converter for scripts (lantrevo-cli), and the launcher Lantrevo.exe that a
timetabler running under Wine starts in place of the tool
(/usr/lib/lantrevo/windows).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lantrevo <equipo@lantrevo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the programs link, through
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
