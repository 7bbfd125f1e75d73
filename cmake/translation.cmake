# The message catalogues: po/<language>.po, checked and compiled by msgfmt when the project is
# built (a catalogue with a fault fails the build), into share/locale/<language>/LC_MESSAGES/ in
# the build folder, where the Linux programs in bin/ find them as the installed ones find theirs.
# The Windows programs carry them as resources (src/app/resources/version.rc), so each is compiled
# once more under a name of its own in catalogues/, the folder the resource compiler searches.

find_program(TOMIL_MSGFMT msgfmt)
if(NOT TOMIL_MSGFMT)
  message(FATAL_ERROR "msgfmt, which compiles the message catalogues, is missing: run "
                      "scripts/install-deps (or apt-get install gettext)")
endif()
include(GNUInstallDirs)

file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS tomil_languages REGEX "^[a-z]")
set(TOMIL_CATALOGUE_DIR ${PROJECT_BINARY_DIR}/catalogues)
set(tomil_catalogues)
foreach(language IN LISTS tomil_languages)
  set(po ${PROJECT_SOURCE_DIR}/po/${language}.po)
  set(mo ${PROJECT_BINARY_DIR}/share/locale/${language}/LC_MESSAGES/tomilconv.mo)
  set(resource ${TOMIL_CATALOGUE_DIR}/tomilconv-${language}.mo)
  add_custom_command(
    OUTPUT ${mo} ${resource}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/locale/${language}/LC_MESSAGES
            ${TOMIL_CATALOGUE_DIR}
    COMMAND ${TOMIL_MSGFMT} --check -o ${mo} ${po}
    COMMAND ${CMAKE_COMMAND} -E copy ${mo} ${resource}
    DEPENDS ${po}
    COMMENT "Message catalogue ${language}"
    VERBATIM)
  list(APPEND tomil_catalogues ${mo} ${resource})
  if(NOT WIN32)
    # With the command-line program, which both Linux packages carry.
    install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES
            COMPONENT cli)
  endif()
endforeach()
add_custom_target(tomil_catalogues ALL DEPENDS ${tomil_catalogues})
set(TOMIL_CATALOGUES ${tomil_catalogues})
