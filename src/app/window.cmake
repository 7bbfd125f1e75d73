# The window program: TForm1 in a library of its own, so that tests drive the same window that
# tomilconv shows, and a small entry that creates it.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(tomil_window STATIC
  export_chooser.cpp
  main_window.cpp
  main_window.h
  window_title.cpp
  resources/window.qrc
)
set_target_properties(tomil_window PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(tomil_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
# Qt's headers come in through its imported target, hence as system headers, so that our warning
# flags judge only our own code.
target_link_libraries(tomil_window PUBLIC Qt6::Widgets tomil_window_run PRIVATE tomil_warnings)

add_executable(tomilconv main.cpp)
target_link_libraries(tomilconv PRIVATE tomil_window tomil_warnings)
