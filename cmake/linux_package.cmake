# What `cmake --install` puts where on Linux, and the two packages CPack makes from it
# (`cpack --config CPackConfig.cmake` in the build folder, or scripts/package):
#
#   tomilconv_<version>_<arch>.deb              tomilconv-cli for the PATH, with its manual page
#   tomilconv-<version>-linux-<cpu>.tar.gz      both programs in bin/ beside an empty data/temp/
#
# The install tree is split into components, so that each package takes only what suits it:
#   cli       bin/tomilconv-cli and tomilconv-cli(1)
#   window    bin/tomilconv, tomilconv(1) and the icon
#   doc       the README, the licence text (once the project has one) and the sample export
#   portable  the empty data/temp/ the window program's path rule reads from, and a short
#             README.txt on top (not installed by default: only the archive needs them)
#   debian    the copyright file and changelog Debian's policy asks of a package, and the package's
#             lintian overrides (not installed by default)
#
# The window program stays out of the Debian package: it reads its source relative to the folder
# above its own, which from /usr/bin is /usr, where a user has neither exports nor a temp folder.
# The archive gives it the layout that rule was made for.

include(GNUInstallDirs)

set(TOMIL_PACKAGE_MAINTAINER "tomilconv maintainers <maintainers@tomilconv.example>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

# --- Manual pages: scdoc turns docs/man/<page>.1.scd into roff when the project is built. -------
find_program(TOMIL_SCDOC scdoc)
if(NOT TOMIL_SCDOC)
  message(FATAL_ERROR "scdoc, which makes the manual pages, is missing: run scripts/install-deps "
                      "(or apt-get install scdoc)")
endif()

set(tomil_man_dir ${PROJECT_BINARY_DIR}/man)
set(tomil_man_pages)
function(tomil_man_page name component)
  set(source ${tomil_man_dir}/${name}.1.scd)
  set(roff ${tomil_man_dir}/${name}.1)
  # The version in the page's footer comes from the project.
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.1.scd ${source} @ONLY)
  add_custom_command(
    OUTPUT ${roff} ${roff}.gz
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\" && gzip -9nc \"$3\" > \"$3.gz\"" sh ${TOMIL_SCDOC}
            ${source} ${roff}
    DEPENDS ${source}
    COMMENT "Manual page ${name}(1)"
    VERBATIM)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  set(tomil_man_pages ${tomil_man_pages} ${roff}.gz PARENT_SCOPE)
endfunction()

tomil_man_page(tomilconv-cli cli)
if(TOMIL_BUILD_WINDOW)
  tomil_man_page(tomilconv window)
endif()
add_custom_target(man_pages ALL DEPENDS ${tomil_man_pages})

# --- The rest of the install tree. ---------------------------------------------------------------
if(TOMIL_BUILD_WINDOW)
  set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/window-icon.svg
          DESTINATION ${icons}/scalable/apps RENAME tomilconv.svg COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/window-icon.png
          DESTINATION ${icons}/32x32/apps RENAME tomilconv.png COMPONENT window)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(FILES ${PROJECT_SOURCE_DIR}/examples/family.xml
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT doc)
# The project has chosen no licence yet; its text is installed as soon as a LICENSE file exists.
set(tomil_license ${PROJECT_SOURCE_DIR}/LICENSE)
if(EXISTS ${tomil_license})
  install(FILES ${tomil_license} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
endif()

install(DIRECTORY DESTINATION data/temp COMPONENT portable EXCLUDE_FROM_ALL)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# Debian's copyright file carries the licence text, or says that there is none yet.
set(tomil_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
if(EXISTS ${tomil_license})
  file(READ ${tomil_license} TOMIL_LICENSE_TEXT)
else()
  set(TOMIL_LICENSE_TEXT "The project has not chosen a licence yet.\n")
endif()
# A LICENSE file added later is picked up when the project is configured again.
string(TIMESTAMP TOMIL_COPYRIGHT_YEAR "%Y" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${tomil_copyright} @ONLY)
# The changelog's date is the configure time, or SOURCE_DATE_EPOCH for a reproducible package.
string(TIMESTAMP TOMIL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${tomil_copyright} ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# The sample export is in windows-1251 on purpose: it is the format the program reads.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tomilconv
        COMPONENT debian EXCLUDE_FROM_ALL)

# The install rules are tested from the build folder (tests/install).
if(TOMIL_BUILD_TESTS)
  add_test(NAME install.tree
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_tree_test.sh ${PROJECT_SOURCE_DIR}
                   ${PROJECT_BINARY_DIR} ${TOMIL_BUILD_WINDOW})
  set_tests_properties(install.tree PROPERTIES TIMEOUT 300)
endif()

# --- The packages. -------------------------------------------------------------------------------
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE tomil_deb_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT tomil_deb_arch)
  set(tomil_deb_arch amd64)
endif()

set(CPACK_PACKAGE_NAME tomilconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tomilconv")
set(CPACK_PACKAGE_CONTACT ${TOMIL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter for family-tree XML exports")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
# Each package is one file made of the components it lists: packaging/linux/cpack_generators.cmake
# chooses them, the prefix and the file name for each generator. CPack hands it only variables
# named CPACK_*.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/linux/cpack_generators.cmake)
set(CPACK_TOMIL_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_TOMIL_ARCHIVE_FILE_NAME "tomilconv-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_PACKAGE_NAME tomilconv)
set(CPACK_DEBIAN_FILE_NAME "tomilconv_${PROJECT_VERSION}_${tomil_deb_arch}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tomil_deb_arch})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOMIL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are those dpkg-shlibdeps finds in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
file(READ ${PROJECT_SOURCE_DIR}/packaging/linux/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${PROJECT_SOURCE_DIR}/packaging/linux/description.txt)
include(CPack)
