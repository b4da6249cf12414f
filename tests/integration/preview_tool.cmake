# lumenvista-preview: its parsers directly, and the tool as a modder runs it on the real mod.
add_executable(lv_preview_tool_tests preview_tool_test.cpp)
target_link_libraries(lv_preview_tool_tests PRIVATE lv_session_parsers aml_standin lv_desktop_strict GTest::gtest_main)
target_compile_definitions(lv_preview_tool_tests PRIVATE
  LV_LAUNCHER="$<TARGET_FILE:lumenvista-preview>" LV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(lv_preview_tool_tests lumenvista-preview Lumenvista)
# The timer comparison holds two timings of the same draws side by side: it runs alone, so that
# other tests' load does not fall on one of the two and not the other, and only in the optimised
# build, where the tool's own timing is not swollen by the sanitizers' checks of the game's code.
set(lv_timer_comparison PreviewTool.TheModsTimerFiguresAgreeWithTheToolsOwnOnBothPaths)
gtest_discover_tests(lv_preview_tool_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  TEST_FILTER "-${lv_timer_comparison}")
if(NOT LV_SANITIZE)
  add_test(NAME ${lv_timer_comparison} COMMAND lv_preview_tool_tests --gtest_filter=${lv_timer_comparison})
  set_tests_properties(${lv_timer_comparison} PROPERTIES RUN_SERIAL TRUE)
endif()
