# The shader pack: every stage compiles as GLSL ES 1.00 under glslangValidator, and every program
# links and behaves as its pass needs on real GL (Mesa, surfaceless EGL).
set(LV_SHADER_DIR ${PROJECT_SOURCE_DIR}/shaders)

# Cuts one stage out of a shader file by the file's tag rules.
add_executable(shader_section shader_section.cpp)
target_link_libraries(shader_section PRIVATE lv_desktop_strict)

find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
add_test(NAME shader_pack_glslang COMMAND ${CMAKE_COMMAND}
  -DEXTRACTOR=$<TARGET_FILE:shader_section> -DGLSLANG=${GLSLANG_VALIDATOR} -DSHADER_DIR=${LV_SHADER_DIR}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/shader_pack_glslang.cmake)

find_library(LV_EGL_LIBRARY EGL REQUIRED)
find_library(LV_GLESV2_LIBRARY GLESv2 REQUIRED)
add_executable(shader_pack_test shader_pack_test.cpp)
target_link_libraries(shader_pack_test PRIVATE lv_gl_program lv_desktop_strict GTest::gtest_main ${LV_EGL_LIBRARY} ${LV_GLESV2_LIBRARY})
target_compile_definitions(shader_pack_test PRIVATE LV_SHADER_DIR="${LV_SHADER_DIR}/")
add_test(NAME shader_pack_gl COMMAND shader_pack_test)
