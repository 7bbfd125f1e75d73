# The Win32 window is tested as users meet it: the built tomilconv.exe is started in a layout of
# its own and watched from outside, through the system's window functions (under Wine on Linux,
# which needs a display: run these tests inside xvfb-run).
add_executable(tomil_win32_window_tests win32_window_test.cpp)
target_link_libraries(tomil_win32_window_tests PRIVATE tomil_window_run tomil_text tomil_base
                                                       GTest::gtest
                                                       GTest::gtest_main tomil_warnings)
target_include_directories(tomil_win32_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(tomil_win32_window_tests PRIVATE UNICODE _UNICODE
  TOMIL_WINDOW_PATH="$<TARGET_FILE:tomilconv>" TOMIL_LARGE_TREE="${TOMIL_LARGE_TREE}")
add_dependencies(tomil_win32_window_tests tomilconv tomil_large_tree)

if(CMAKE_CROSSCOMPILING_EMULATOR)
  # Under Wine the window tests get a settings folder (prefix) of their own: Wine runs one server per
  # prefix, and the windows must reach the display this run was given, not that of a server that
  # other Wine programs started without one. The folder is made once, before the tests start side
  # by side, without Wine's .NET and HTML engines, which it would offer to install.
  set(prefix "${CMAKE_BINARY_DIR}/wine-window-tests")
  add_test(NAME Win32WindowWinePrefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
  set_tests_properties(Win32WindowWinePrefix PROPERTIES
    ENVIRONMENT "WINEPREFIX=${prefix};WINEDLLOVERRIDES=mscoree,mshtml="
    FIXTURES_SETUP win32_window_prefix)
  # One window at a time: two windows on one display take the focus from each other, and a test
  # that waits for its window's focus to come back would wait in vain now and then.
  gtest_discover_tests(tomil_win32_window_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "WINEPREFIX=${prefix}" FIXTURES_REQUIRED win32_window_prefix
               RESOURCE_LOCK win32_window_display LABELS app)
else()
  gtest_discover_tests(tomil_win32_window_tests DISCOVERY_TIMEOUT 120
    PROPERTIES RESOURCE_LOCK win32_window_display LABELS app)
endif()
