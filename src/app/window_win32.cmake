# The window program on Windows: TForm1 in the system's own controls, in a library of its own like
# the Qt window, and an entry linked as a window program (-mwindows: no console). The icon and the
# version record are resources; window-icon.ico is made from window-icon.png by
# tools/make_icon.py.
enable_language(RC)

add_library(tomil_window STATIC
  export_chooser_win32.cpp
  main_window_win32.cpp
  main_window_win32.h
)
target_include_directories(tomil_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
# comdlg32: the file chooser; shell32, ole32 and uuid: the user's documents and the taskbar button;
# shlwapi: shortened paths; comctl32: tooltips.
target_link_libraries(tomil_window PUBLIC tomil_window_run comdlg32 shell32 ole32 uuid shlwapi
                                          comctl32 PRIVATE tomil_warnings)
# The wide (UTF-16) forms of the system's functions and macros, never the code page's.
target_compile_definitions(tomil_window PUBLIC UNICODE _UNICODE)

add_executable(tomilconv WIN32 main_win32.cpp resources/tomilconv.rc)
# The resource script finds the ids it shares with the window as the code does.
target_include_directories(tomilconv PRIVATE ${PROJECT_SOURCE_DIR}/src ${TOMIL_CATALOGUE_DIR})
set_source_files_properties(resources/tomilconv.rc PROPERTIES OBJECT_DEPENDS "${TOMIL_CATALOGUES}")
target_link_libraries(tomilconv PRIVATE tomil_window tomil_warnings)
