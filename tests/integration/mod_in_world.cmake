# The real libLumenvista.so loaded by the loader stand-in into each build of the game stand-in.
# A loaded library stays in its process, so every test needs a process of its own:
# gtest_discover_tests makes each test a ctest test, and ctest runs each in a process of its own.
add_executable(lv_mod_in_world_tests
  mod_in_world_hooks_test.cpp
  mod_in_world_channel_test.cpp
  mod_in_world_settings_test.cpp
)
target_include_directories(lv_mod_in_world_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_link_libraries(lv_mod_in_world_tests PRIVATE aml_standin aml_ini lv_desktop_strict GTest::gtest_main
  ${GAME_STANDIN_GLES} ${CMAKE_DL_LIBS} Threads::Threads)
target_compile_definitions(lv_mod_in_world_tests PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_GAME_STANDIN_OTHERBUILD="$<TARGET_FILE:game_standin_otherbuild>"
  LV_GAME_STANDIN_MISSING="$<TARGET_FILE:game_standin_missing>"
  LV_MOD="$<TARGET_FILE:Lumenvista>"
  LV_SHADERS="${PROJECT_SOURCE_DIR}/shaders"
  LV_NM="${CMAKE_NM}")
add_dependencies(lv_mod_in_world_tests Lumenvista game_standin game_standin_otherbuild game_standin_missing)
gtest_discover_tests(lv_mod_in_world_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
