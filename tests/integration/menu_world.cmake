# The real libLumenvista.so in the desktop world, driven through its settings menu. Every test is
# one scenario.
lv_add_mod_in_world_program(lv_menu_world_tests SOURCES menu_world_test.cpp
  LIBRARIES game_standin aml_ini GTest::gtest_main GAMES game_standin)

# The game stand-in's 2-D overlay, on which the menu draws: text and rectangles on real GL.
add_executable(lv_game_2d_tests game_2d_test.cpp)
target_link_libraries(lv_game_2d_tests PRIVATE game_standin lv_desktop_strict GTest::gtest_main
  ${CMAKE_DL_LIBS})
target_compile_definitions(lv_game_2d_tests PRIVATE LV_GAME_STANDIN="$<TARGET_FILE:game_standin>")
gtest_discover_tests(lv_game_2d_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
