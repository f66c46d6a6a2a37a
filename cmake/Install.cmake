# Installs the window program and the command-line converter as a desktop
# program (a menu entry and its icon), with their manual pages, the user
# guide, the sample school and the documentation Debian asks of a package,
# and describes the Debian package that `cpack -G DEB` makes from the build
# directory.
include(GNUInstallDirs)

set(LANTREVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LANTREVO_GENERATED_DOC_DIR ${CMAKE_BINARY_DIR}/packaging)
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(HELP2MAN_PROGRAM help2man)

# lantrevo_compressed(output input): output is input compressed as Debian
# wants it (gzip -9n: no name or time stamp inside, so the bytes repeat).
function(lantrevo_compressed output input)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LANTREVO_GENERATED_DOC_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${LANTREVO_GENERATED_DOC_DIR}/${name}
    COMMAND ${GZIP_PROGRAM} -9nf ${LANTREVO_GENERATED_DOC_DIR}/${name}
    DEPENDS ${input}
    VERBATIM)
endfunction()

install(TARGETS lantrevo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# /usr/share/doc/lantrevo: the copyright file as it is, the changelog
# compressed.
lantrevo_compressed(${LANTREVO_GENERATED_DOC_DIR}/changelog.gz ${LANTREVO_PACKAGING_DIR}/changelog)
set(LANTREVO_DOC_OUTPUTS ${LANTREVO_GENERATED_DOC_DIR}/changelog.gz)
install(FILES ${LANTREVO_PACKAGING_DIR}/copyright ${LANTREVO_GENERATED_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page of lantrevo-cli is its own --help, turned into a page by
# help2man with Spanish section names.
if(HELP2MAN_PROGRAM)
  set(cli_page ${LANTREVO_GENERATED_DOC_DIR}/lantrevo-cli.1)
  add_custom_command(OUTPUT ${cli_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LANTREVO_GENERATED_DOC_DIR}
    COMMAND ${HELP2MAN_PROGRAM} --no-info --locale=es_ES.UTF-8 --section=1
            "--name=convierte datos entre SAGA y el programa de horarios Merivane"
            --include=${LANTREVO_PACKAGING_DIR}/man/lantrevo-cli.h2m
            --output=${cli_page} $<TARGET_FILE:lantrevo-cli>
    COMMAND ${GZIP_PROGRAM} -9nf ${cli_page}
    DEPENDS lantrevo-cli ${LANTREVO_PACKAGING_DIR}/man/lantrevo-cli.h2m
    VERBATIM)
  list(APPEND LANTREVO_DOC_OUTPUTS ${cli_page}.gz)
  install(FILES ${cli_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man is missing (scripts/install-deps.sh installs it): "
                  "lantrevo-cli gets no manual page")
endif()

# The sample school: a SAGA document and the timetabler's side of it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/drive_c
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lantrevo/examples)

if(LANTREVO_WINDOW)
  install(TARGETS lantrevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  lantrevo_compressed(${LANTREVO_GENERATED_DOC_DIR}/lantrevo.1.gz ${LANTREVO_PACKAGING_DIR}/man/lantrevo.1)
  list(APPEND LANTREVO_DOC_OUTPUTS ${LANTREVO_GENERATED_DOC_DIR}/lantrevo.1.gz)
  install(FILES ${LANTREVO_GENERATED_DOC_DIR}/lantrevo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The help F1 opens when no SAGA.chm is beside the program (app/UserGuide).
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guia/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lantrevo/guia)

  install(FILES ${LANTREVO_PACKAGING_DIR}/lantrevo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${LANTREVO_PACKAGING_DIR}/icons/lantrevo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Rendered from the SVG once and kept in the tree, so the build needs no
  # image tools: convert -background none -density 300 lantrevo.svg -resize 48x48 lantrevo-48.png
  install(FILES ${LANTREVO_PACKAGING_DIR}/icons/lantrevo-48.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME lantrevo.png)
endif()

add_custom_target(lantrevo_documentation ALL DEPENDS ${LANTREVO_DOC_OUTPUTS})

if(NOT LANTREVO_WINDOW)
  return()
endif()
# The launchers a timetabler under Wine starts, to be copied into its
# prefix: one for 64-bit prefixes, one for 32-bit ones. Windows programs,
# not Linux libraries, hence not in the multiarch library directory.
if(LANTREVO_BUILD_WINDOWS_PROGRAMS)
  install(PROGRAMS ${LANTREVO_LAUNCHER_64} DESTINATION lib/lantrevo/windows)
  install(PROGRAMS ${LANTREVO_LAUNCHER_32} DESTINATION lib/lantrevo/windows/win32)
endif()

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

The package holds the window program (lantrevo), a command-line converter
for scripts (lantrevo-cli), a user guide, a sample school, and the launcher
Lantrevo.exe that a timetabler running under Wine starts in place of the
tool (/usr/lib/lantrevo/windows). Both programs speak Spanish.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lantrevo <equipo@lantrevo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the programs link, through
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's dialogs in Spanish, and the desktop's opener for help.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
