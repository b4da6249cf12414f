# MODE=format: every C++ file follows .clang-format. MODE=tidy: the mod's sources are clean under
# .clang-tidy, with the compile commands of BUILD_DIR.
file(GLOB_RECURSE mod_sources ${SOURCE_DIR}/src/*.cpp)
if(MODE STREQUAL "format")
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/desktop/*.cpp ${SOURCE_DIR}/desktop/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/*.cpp
    ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
  execute_process(COMMAND clang-format --dry-run -Werror ${files} RESULT_VARIABLE rc)
else()
  execute_process(COMMAND clang-tidy -p ${BUILD_DIR} --quiet ${mod_sources} RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${MODE} check failed")
endif()
