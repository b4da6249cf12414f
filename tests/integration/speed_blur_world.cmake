# The speed blur of the real libLumenvista.so in the desktop world. A loaded mod stays in its
# process, so the program runs every scenario in a new process: itself, started with --scenario.
add_executable(lv_speed_blur_world_tests speed_blur_world_test.cpp)
target_link_libraries(lv_speed_blur_world_tests PRIVATE game_standin aml_standin lv_desktop_strict
  GTest::gtest ${CMAKE_DL_LIBS} Threads::Threads)
target_compile_definitions(lv_speed_blur_world_tests PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_MOD="$<TARGET_FILE:Lumenvista>"
  LV_SHADERS="${PROJECT_SOURCE_DIR}/shaders")
add_dependencies(lv_speed_blur_world_tests Lumenvista)
gtest_discover_tests(lv_speed_blur_world_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
