# The window's tests run on the offscreen platform, so they need no display. They have a main of
# their own making (gtest_main plus an environment that creates the application), hence no
# tomil_add_tests: the platform must be set for every discovered case.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(tomil_window_tests
  main_window_test.cpp
  window_program_test.cpp
)
target_link_libraries(tomil_window_tests PRIVATE tomil_window Qt6::Test GTest::gtest
                                                 GTest::gtest_main tomil_warnings)
target_include_directories(tomil_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(tomil_window_tests PRIVATE
  TOMIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TOMIL_BINARY_DIR="${PROJECT_BINARY_DIR}"
  TOMIL_WINDOW_PATH="$<TARGET_FILE:tomilconv>" TOMIL_LARGE_TREE="${TOMIL_LARGE_TREE}")
add_dependencies(tomil_window_tests tomilconv tomil_large_tree)
gtest_discover_tests(tomil_window_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS app)
