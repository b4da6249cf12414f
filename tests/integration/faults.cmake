# Bad input and faults around the real libLumenvista.so, one table row per case, each row run in a
# process of its own (the program starts itself again with --row). It loads whichever game build a
# row names, so it links no game stand-in.
lv_add_mod_in_world_program(lv_faults_tests SOURCES faults_test.cpp
  LIBRARIES aml_ini GTest::gtest ${GAME_STANDIN_GLES} ${CMAKE_DL_LIBS} Threads::Threads
  GAMES game_standin game_standin_otherbuild game_standin_smallimage game_standin_missing)
target_include_directories(lv_faults_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_compile_definitions(lv_faults_tests PRIVATE LV_NM="${CMAKE_NM}")
