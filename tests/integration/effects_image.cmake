# Image tests of the whole pipeline: the real libLumenvista.so, loaded by the loader stand-in into
# the game stand-in with its settings in an INI file, renders the built-in scene (or a backdrop);
# each effect's property is measured on the PNG frames of runs set up differently. A run is a
# process of its own (lv_effects_render): a loaded mod stays loaded.
add_executable(lv_effects_render effects_image_render.cpp)
target_link_libraries(lv_effects_render PRIVATE game_standin aml_standin lv_desktop_strict)

lv_add_mod_in_world_program(lv_effects_image_tests SOURCES effects_image_test.cpp
  LIBRARIES GTest::gtest_main GAMES game_standin)
target_include_directories(lv_effects_image_tests PRIVATE ${PROJECT_SOURCE_DIR}/desktop/game)
target_compile_definitions(lv_effects_image_tests PRIVATE
  LV_EFFECTS_RENDER="$<TARGET_FILE:lv_effects_render>" LV_SHADER_DIR="${PROJECT_SOURCE_DIR}/shaders/")
add_dependencies(lv_effects_image_tests lv_effects_render)
