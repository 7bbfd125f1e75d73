# The Win32 window is tested as users meet it: the built tomilconv.exe is started in a layout of
# its own and watched from outside, through the system's window functions (under Wine on Linux,
# which needs a display: run these tests inside xvfb-run).
add_executable(tomil_win32_window_tests win32_window_test.cpp)
target_link_libraries(tomil_win32_window_tests PRIVATE tomil_support GTest::gtest GTest::gtest_main
                                                       version tomil_warnings)
target_include_directories(tomil_win32_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(tomil_win32_window_tests PRIVATE UNICODE _UNICODE
  TOMIL_WINDOW_PATH="$<TARGET_FILE:tomilconv>" TOMIL_CLI_PATH="$<TARGET_FILE:tomilconv-cli>")
add_dependencies(tomil_win32_window_tests tomilconv tomilconv-cli)
# A Wine prefix of their own: Wine runs one server per prefix, and the windows must reach the
# display this run was given, not that of a server other tests started without one.
gtest_discover_tests(tomil_win32_window_tests DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-window-tests")
