# lumenvista-play in a virtual display (Xvfb), driven by key presses that xdotool sends, and
# checked against what the preview tool renders for the same settings.
find_package(X11 REQUIRED)
# The window's tap queue and status bar are tested on their own too.
find_package(SDL2 REQUIRED)
add_executable(lv_play_window_tests play_window_test.cpp x_close_window.cpp
  ${PROJECT_SOURCE_DIR}/desktop/play/controls.cpp ${PROJECT_SOURCE_DIR}/desktop/play/window.cpp)
target_include_directories(lv_play_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/play)
target_link_libraries(lv_play_window_tests PRIVATE lv_session aml_ini X11::X11 SDL2::SDL2 lv_desktop_strict
  GTest::gtest_main)
target_compile_definitions(lv_play_window_tests PRIVATE
  LV_PLAY="$<TARGET_FILE:lumenvista-play>"
  LV_LAUNCHER="$<TARGET_FILE:lumenvista-preview>"
  LV_DEMO_SETTINGS="${PROJECT_SOURCE_DIR}/desktop/preview/demo.ini"
  LV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(lv_play_window_tests lumenvista-play lumenvista-preview Lumenvista)
gtest_discover_tests(lv_play_window_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
