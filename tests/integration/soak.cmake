# A soak run of the real libLumenvista.so in the desktop world with the render thread on: a seeded
# random menu session with the world changing between frames. A short run is a test; the long run
# is `./lumenvista soak [frames]` on the desktop-asan build.
lv_add_mod_in_world_program(lv_soak NO_DISCOVERY SOURCES soak_test.cpp
  LIBRARIES game_standin aml_ini GAMES game_standin)
add_test(NAME soak_short COMMAND lv_soak 300 --max-size 160)
