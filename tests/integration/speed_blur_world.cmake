# The speed blur of the real libLumenvista.so in the desktop world. The program runs every scenario
# in a new process: itself, started with --scenario.
lv_add_mod_in_world_program(lv_speed_blur_world_tests SOURCES speed_blur_world_test.cpp
  LIBRARIES game_standin GTest::gtest ${CMAKE_DL_LIBS} Threads::Threads GAMES game_standin)
