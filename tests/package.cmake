# The player's package, made from this build's ARM library by scripts/package.cmake and checked by
# package_check.cmake. Its default settings file comes from a run of the desktop world's preview
# tool, so the desktop build must exist (`./lumenvista test` builds it first).
set(LV_DESKTOP_PREVIEW ${PROJECT_SOURCE_DIR}/build/desktop/world/lumenvista-preview
  CACHE FILEPATH "The desktop build's lumenvista-preview, for the package test")
add_test(NAME package COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Lumenvista> -DPRESET=arm
  -DPREVIEW=${LV_DESKTOP_PREVIEW} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/package
  -DCHECK=ON -P ${PROJECT_SOURCE_DIR}/scripts/package.cmake)
