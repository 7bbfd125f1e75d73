# Read by cpack once for each generator: which components, prefix and file name each package
# takes (see cmake/linux_package.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  # tomilconv-cli and tomilconv for the PATH, in /usr, each with what Debian's policy asks of a
  # package; one package a component group.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENTS_ALL cli debian-cli window doc debian)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Each package's summary is the first line of its own description.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # Both programs in bin/ beside an empty data/temp/, in one folder named like the archive. One
  # install of the listed components, so that every folder is in the archive once.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS)
  foreach(component cli window doc portable)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_TOMIL_BINARY_DIR} tomilconv ${component} /)
  endforeach()
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_TOMIL_ARCHIVE_FILE_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
