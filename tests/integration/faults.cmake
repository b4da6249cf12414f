# Bad input and faults around the real libLumenvista.so, one table row per case, each row run in a
# process of its own (the program starts itself again with --row). It loads whichever game build a
# row names, so it links no game stand-in.
add_executable(lv_faults_tests faults_test.cpp)
target_include_directories(lv_faults_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_link_libraries(lv_faults_tests PRIVATE aml_standin aml_ini lv_desktop_strict GTest::gtest
  ${GAME_STANDIN_GLES} ${CMAKE_DL_LIBS} Threads::Threads)
target_compile_definitions(lv_faults_tests PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_GAME_STANDIN_OTHERBUILD="$<TARGET_FILE:game_standin_otherbuild>"
  LV_GAME_STANDIN_SMALLIMAGE="$<TARGET_FILE:game_standin_smallimage>"
  LV_GAME_STANDIN_MISSING="$<TARGET_FILE:game_standin_missing>"
  LV_MOD="$<TARGET_FILE:Lumenvista>"
  LV_SHADERS="${PROJECT_SOURCE_DIR}/shaders"
  LV_NM="${CMAKE_NM}")
add_dependencies(lv_faults_tests Lumenvista game_standin game_standin_otherbuild game_standin_smallimage
  game_standin_missing)
gtest_discover_tests(lv_faults_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
