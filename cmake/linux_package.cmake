# What `cmake --install` puts where on Linux, and the two packages CPack makes from it
# (`cpack --config CPackConfig.cmake` in the build folder, or scripts/package):
#
#   tomilconv-cli_<version>_<arch>.deb          the command-line program, without Qt
#   tomilconv_<version>_<arch>.deb              the window program, its desktop entry and icons;
#                                               depends on tomilconv-cli
#   tomilconv-<version>-linux-<cpu>.tar.gz      both programs in bin/ beside an empty data/temp/
#
# The install tree is split into components, so that each package takes only what suits it:
#   cli         bin/tomilconv-cli, tomilconv-cli(1) and the message catalogues
#   window      bin/tomilconv, tomilconv(1), the icon in the hicolor theme and the desktop entry
#   doc         the README, the licence text and the sample export
#   portable    the empty data/temp/ the window program's path rule reads from, and a short
#               README.txt on top (not installed by default: only the archive needs them)
#   debian-cli  the copyright file and changelog Debian's policy asks of each package, and the
#   debian      packages' lintian overrides (not installed by default)
#
# Installed in /usr/bin, the window program is started by hand, from the desktop entry or a file
# manager, with the export's absolute path, or with none and then asks for the export; the archive
# keeps the layout its relative path rule was made for (bin\tomilconv data\export.xml).

include(GNUInstallDirs)

set(TOMIL_PACKAGE_MAINTAINER "tomilconv maintainers <maintainers@tomilconv.invalid>"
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
  # The icon in the sizes desktops look for, rendered from its drawing when the project is built.
  find_program(TOMIL_RSVG_CONVERT rsvg-convert)
  if(NOT TOMIL_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert, which renders the icon, is missing: run scripts/install-deps "
                        "(or apt-get install librsvg2-bin)")
  endif()
  set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  set(icon_drawing ${PROJECT_SOURCE_DIR}/src/app/resources/window-icon.svg)
  set(icon_files)
  foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${PROJECT_BINARY_DIR}/icons/${size}/tomilconv.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}
      COMMAND ${TOMIL_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${icon_drawing}
      DEPENDS ${icon_drawing}
      COMMENT "Icon ${size}x${size}"
      VERBATIM)
    install(FILES ${icon} DESTINATION ${icons}/${size}x${size}/apps COMPONENT window)
    list(APPEND icon_files ${icon})
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_files})
  install(FILES ${icon_drawing} DESTINATION ${icons}/scalable/apps RENAME tomilconv.svg
          COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/tomilconv.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT window)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(FILES ${PROJECT_SOURCE_DIR}/examples/family.xml
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT doc)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)

install(DIRECTORY DESTINATION data/temp COMPONENT portable EXCLUDE_FROM_ALL)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# Debian's copyright file, in its machine-readable form, carries the licence text: each line
# indented by one blank, an empty line written as " .".
set(tomil_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tomil_license_lines)
set(TOMIL_LICENSE_TEXT "")
foreach(line IN LISTS tomil_license_lines)
  if(line STREQUAL "")
    string(APPEND TOMIL_LICENSE_TEXT " .\n")
  else()
    string(APPEND TOMIL_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(STRIP "${TOMIL_LICENSE_TEXT}" TOMIL_LICENSE_TEXT)
string(PREPEND TOMIL_LICENSE_TEXT " ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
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
# Each package has its own documentation folder with the two files.
install(FILES ${tomil_copyright} ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${tomil_copyright} ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tomilconv-cli COMPONENT debian-cli
        EXCLUDE_FROM_ALL)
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

# Two Debian packages (packaging/linux/cpack_generators.cmake groups the components): the window
# program needs Qt, the command-line program must not.
set(CPACK_COMPONENT_CLI_GROUP cli)
set(CPACK_COMPONENT_DEBIAN-CLI_GROUP cli)
set(CPACK_COMPONENT_WINDOW_GROUP window)
set(CPACK_COMPONENT_DOC_GROUP window)
set(CPACK_COMPONENT_DEBIAN_GROUP window)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tomilconv-cli)
set(CPACK_DEBIAN_CLI_FILE_NAME "tomilconv-cli_${PROJECT_VERSION}_${tomil_deb_arch}.deb")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tomilconv)
set(CPACK_DEBIAN_WINDOW_FILE_NAME "tomilconv_${PROJECT_VERSION}_${tomil_deb_arch}.deb")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "tomilconv-cli (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tomil_deb_arch})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOMIL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are those dpkg-shlibdeps finds in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
foreach(package cli window)
  string(TOUPPER ${package} group)
  set(description_file ${PROJECT_SOURCE_DIR}/packaging/linux/description-${package}.txt)
  file(READ ${description_file} CPACK_DEBIAN_${group}_DESCRIPTION)
  string(STRIP "${CPACK_DEBIAN_${group}_DESCRIPTION}" CPACK_DEBIAN_${group}_DESCRIPTION)
  set(CPACK_COMPONENT_GROUP_${group}_DESCRIPTION "${CPACK_DEBIAN_${group}_DESCRIPTION}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description_file})
endforeach()
include(CPack)
