# Builds the player's package from built parts: cmake -DLIBRARY=... -DPRESET=arm|android
# -DPREVIEW=.../lumenvista-preview -DSOURCE_DIR=... -DOUT=build/package -P scripts/package.cmake
# Makes OUT/lumenvista-VERSION-PRESET/ (the library, shaders/, the default settings file and
# INSTALL.txt) and OUT/lumenvista-VERSION-PRESET.zip of it; with -DCHECK=ON it then lists and
# checks them (tests/package_check.cmake). -DSETTINGS=FILE ships that settings file instead of the
# defaults of a first start; the check then reads it back. -DSKIP_WITHOUT_PREVIEW=ON (the package test) makes a
# missing preview tool a skip rather than a failure.
foreach(input LIBRARY PRESET PREVIEW SOURCE_DIR OUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "package: -D${input}=... is missing")
  endif()
endforeach()
foreach(path LIBRARY PREVIEW SOURCE_DIR OUT)
  get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "package: no library at ${LIBRARY}: build the ${PRESET} preset first")
endif()
if(NOT EXISTS "${PREVIEW}")
  if(SKIP_WITHOUT_PREVIEW)
    message("package: skipped: the default settings come from the desktop world's preview tool, and "
      "there is none at ${PREVIEW}; build the desktop preset first, or set LV_DESKTOP_PREVIEW")
    return()
  endif()
  message(FATAL_ERROR "package: no preview tool at ${PREVIEW}: build the desktop preset first")
endif()

file(READ "${SOURCE_DIR}/CMakeLists.txt" project_text)
string(REGEX MATCH "project\\(Lumenvista VERSION ([0-9.]+)" unused "${project_text}")
set(VERSION "${CMAKE_MATCH_1}")
set(name "lumenvista-${VERSION}-${PRESET}")
set(folder "${OUT}/${name}")
file(REMOVE_RECURSE "${folder}" "${OUT}/${name}.zip" "${OUT}/.settings-run")
file(MAKE_DIRECTORY "${folder}/shaders")

file(COPY_FILE "${LIBRARY}" "${folder}/libLumenvista.so")
file(GLOB shader_files "${SOURCE_DIR}/shaders/*.glsl")
file(COPY ${shader_files} DESTINATION "${folder}/shaders")

# The settings file of a first start: the mod run once in the desktop world with no settings.
set(work "${OUT}/.settings-run")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/empty.ini" "")
# With SETTINGS, that file is the start: the keys it leaves out get their defaults, as on a phone.
set(start "${work}/empty.ini")
if(DEFINED SETTINGS)
  get_filename_component(SETTINGS "${SETTINGS}" ABSOLUTE)
  if(NOT EXISTS "${SETTINGS}" OR IS_DIRECTORY "${SETTINGS}")
    message(FATAL_ERROR "package: cannot read the settings file '${SETTINGS}'")
  endif()
  set(start "${SETTINGS}")
endif()
execute_process(
  COMMAND "${PREVIEW}" --settings "${start}" --frames 1 --size 16x16 --no-compare --save none
    --out "${work}/out"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "package: the desktop run that writes the default settings failed")
endif()
file(COPY_FILE "${work}/out/morvek.Lumenvista.ini" "${folder}/morvek.Lumenvista.ini")
file(REMOVE_RECURSE "${work}")

# INSTALL.txt: the menu's widget ids as the default settings hold them.
file(STRINGS "${folder}/morvek.Lumenvista.ini" ini_lines)
set(in_menu FALSE)
foreach(line IN LISTS ini_lines)
  if(line MATCHES "^\\[(.*)\\]$")
    set(in_menu FALSE)
    if(CMAKE_MATCH_1 STREQUAL "Menu")
      set(in_menu TRUE)
    endif()
  elseif(in_menu AND line MATCHES "^(Widget_[A-Za-z]+)=(.*)$")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
set(SHADER_LIST "")
foreach(shader IN LISTS shader_files)
  get_filename_component(shader_name "${shader}" NAME)
  string(APPEND SHADER_LIST "      shaders/${shader_name}\n")
endforeach()
if(PRESET STREQUAL "android")
  set(BUILD_TEXT "Built with the Android NDK for armeabi-v7a: this is the library for the phone.")
else()
  set(BUILD_TEXT "Built with Debian's ARM cross compiler (the arm preset: armv7-a Thumb, softfp,
the armeabi-v7a calling convention) against Debian's C library. It shows that the mod builds
for the phone's CPU, but Android does not load it: it needs libc.so.6 and libstdc++.so.6,
which a phone lacks. For the phone, build the package with the Android NDK:
    ANDROID_NDK=/path/to/ndk ./lumenvista package")
endif()
configure_file("${SOURCE_DIR}/scripts/INSTALL.txt.in" "${folder}/INSTALL.txt" @ONLY)

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}.zip" --format=zip "${name}"
  WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "package: cannot make ${OUT}/${name}.zip")
endif()
message(STATUS "package: ${folder}/ and ${folder}.zip")
if(CHECK)
  set(PACKAGE "${folder}")
  include("${SOURCE_DIR}/tests/package_check.cmake")
endif()
if(NOT PRESET STREQUAL "android")
  message("package: NOTE: this library is Debian's ARM build, linked against Debian's C library: "
    "Android will not load it. For the phone, build with the Android NDK: "
    "ANDROID_NDK=/path/to/ndk ./lumenvista package")
endif()
