# The progress display, driven with a fake terminal and a fake clock, and what the pass tells it;
# pruning, driven directly.
# Nothing here needs a POSIX shell, so the Windows build runs these too (included from tests/).
tomil_add_tests(tomil_cli_progress_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/terminal_progress_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pass_events_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prune_test.cpp
  LIBRARIES tomil_cli_console)
