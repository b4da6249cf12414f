# The real libLumenvista.so loaded by the loader stand-in into each build of the game stand-in.
lv_add_mod_in_world_program(lv_mod_in_world_tests
  SOURCES mod_in_world_hooks_test.cpp mod_in_world_channel_test.cpp mod_in_world_settings_test.cpp
  LIBRARIES aml_ini GTest::gtest_main ${GAME_STANDIN_GLES} ${CMAKE_DL_LIBS} Threads::Threads
  GAMES game_standin game_standin_otherbuild game_standin_missing)
target_include_directories(lv_mod_in_world_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_compile_definitions(lv_mod_in_world_tests PRIVATE LV_NM="${CMAKE_NM}")
