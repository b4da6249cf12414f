# The player's package, made from this build's ARM library by scripts/package.cmake and checked by
# package_check.cmake. Its default settings file comes from a run of the desktop world's preview
# tool: the desktop build beside this one (`./lumenvista test` builds it first), or the one
# LV_DESKTOP_PREVIEW names. Without it the test is skipped, and says why.
get_filename_component(lv_builds_dir ${CMAKE_BINARY_DIR} DIRECTORY)
set(LV_DESKTOP_PREVIEW ${lv_builds_dir}/desktop/world/lumenvista-preview
  CACHE FILEPATH "The desktop build's lumenvista-preview, for the package test")
add_test(NAME package COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Lumenvista> -DPRESET=arm
  -DPREVIEW=${LV_DESKTOP_PREVIEW} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/package
  -DCHECK=ON -DSKIP_WITHOUT_PREVIEW=ON -P ${PROJECT_SOURCE_DIR}/scripts/package.cmake)
set_tests_properties(package PROPERTIES SKIP_REGULAR_EXPRESSION "package: skipped")
# The same with a look to ship: the preset's settings are read back from the package.
add_test(NAME package_settings COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Lumenvista> -DPRESET=arm
  -DPREVIEW=${LV_DESKTOP_PREVIEW} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/package-settings
  -DSETTINGS=${PROJECT_SOURCE_DIR}/desktop/presets/cinematic.ini
  -DCHECK=ON -DSKIP_WITHOUT_PREVIEW=ON -P ${PROJECT_SOURCE_DIR}/scripts/package.cmake)
set_tests_properties(package_settings PROPERTIES SKIP_REGULAR_EXPRESSION "package: skipped")
