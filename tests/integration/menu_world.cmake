# The real libLumenvista.so in the desktop world, driven through its settings menu. Every test is
# one scenario in a process of its own: the mod stays loaded once loaded.
add_executable(lv_menu_world_tests menu_world_test.cpp)
target_link_libraries(lv_menu_world_tests PRIVATE game_standin aml_standin aml_ini lv_desktop_strict
  GTest::gtest_main)
target_compile_definitions(lv_menu_world_tests PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_MOD="$<TARGET_FILE:Lumenvista>"
  LV_SHADERS="${PROJECT_SOURCE_DIR}/shaders")
add_dependencies(lv_menu_world_tests Lumenvista)
gtest_discover_tests(lv_menu_world_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# The game stand-in's 2-D overlay, on which the menu draws: text and rectangles on real GL.
add_executable(lv_game_2d_tests game_2d_test.cpp)
target_link_libraries(lv_game_2d_tests PRIVATE game_standin lv_desktop_strict GTest::gtest_main
  ${CMAKE_DL_LIBS})
target_compile_definitions(lv_game_2d_tests PRIVATE LV_GAME_STANDIN="$<TARGET_FILE:game_standin>")
gtest_discover_tests(lv_game_2d_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
