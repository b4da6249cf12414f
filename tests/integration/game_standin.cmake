# Tests of the game stand-in libGTASA.so: one program linked with it (and the loader stand-in),
# one that loads the variant laid out as another build. Both variants' exports are read with nm.
add_executable(lv_game_standin_tests game_standin_test.cpp game_scene_test.cpp)
target_link_libraries(lv_game_standin_tests PRIVATE game_standin aml_standin lv_desktop_strict
  GTest::gtest_main ${GAME_STANDIN_GLES} ${CMAKE_DL_LIBS} Threads::Threads)
target_compile_definitions(lv_game_standin_tests PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_GAME_STANDIN_OTHERBUILD="$<TARGET_FILE:game_standin_otherbuild>"
  LV_GAME_STANDIN_MISSING="$<TARGET_FILE:game_standin_missing>"
  LV_NM="${CMAKE_NM}")
add_dependencies(lv_game_standin_tests game_standin_otherbuild game_standin_missing)
gtest_discover_tests(lv_game_standin_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

add_executable(lv_game_otherbuild_tests game_otherbuild_test.cpp)
target_include_directories(lv_game_otherbuild_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_link_libraries(lv_game_otherbuild_tests PRIVATE lv_desktop_strict GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(lv_game_otherbuild_tests PRIVATE
  LV_GAME_STANDIN_OTHERBUILD="$<TARGET_FILE:game_standin_otherbuild>")
add_dependencies(lv_game_otherbuild_tests game_standin_otherbuild)
gtest_discover_tests(lv_game_otherbuild_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
