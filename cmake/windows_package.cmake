# The zip a Windows user unpacks and runs: both programs in bin\, an empty data\temp\ beside it, so
# that the window program's path rule works as unpacked (bin\tomilconv.exe data\export.xml), and a
# short README.txt in Russian and English, and the licence.
install(TARGETS tomilconv tomilconv-cli RUNTIME DESTINATION bin)
install(DIRECTORY DESTINATION data/temp)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
# The licence, with Windows line ends so that Notepad shows its lines.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
file(READ ${PROJECT_BINARY_DIR}/LICENSE.txt tomil_license)
string(REPLACE "\n" "\r\n" tomil_license "${tomil_license}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${tomil_license}")
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "tomilconv-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
