# A soak run of the real libLumenvista.so in the desktop world with the render thread on: a seeded
# random menu session with the world changing between frames. A short run is a test; the long run
# is `./lumenvista soak [frames]` on the desktop-asan build.
add_executable(lv_soak soak_test.cpp)
target_link_libraries(lv_soak PRIVATE game_standin aml_standin aml_ini lv_desktop_strict)
target_compile_definitions(lv_soak PRIVATE
  LV_GAME_STANDIN="$<TARGET_FILE:game_standin>"
  LV_MOD="$<TARGET_FILE:Lumenvista>"
  LV_SHADERS="${PROJECT_SOURCE_DIR}/shaders")
add_dependencies(lv_soak Lumenvista)
add_test(NAME soak_short COMMAND lv_soak 300 --max-size 160)
