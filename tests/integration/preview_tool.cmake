# lumenvista-preview: its parsers directly, and the tool as a modder runs it on the real mod.
add_executable(lv_preview_tool_tests preview_tool_test.cpp)
target_link_libraries(lv_preview_tool_tests PRIVATE lv_preview_parsers aml_standin lv_desktop_strict GTest::gtest_main)
target_compile_definitions(lv_preview_tool_tests PRIVATE
  LV_LAUNCHER="$<TARGET_FILE:lumenvista-preview>" LV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(lv_preview_tool_tests lumenvista-preview Lumenvista)
gtest_discover_tests(lv_preview_tool_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
