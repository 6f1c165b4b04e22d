# The module's folders depend one way: host/ <- crew/ <- crew_movement/ <- vessel/ <- module/.
# Each folder is a library linked only to the one below it, and its files may include headers
# of its own folder and the folders below it only.
#
# halvorn_layer_includes(target FILES file... MAY_INCLUDE folder...): before target is built,
# every #include in the files that names a folder of the source tree must name one of the
# folders given; an include of any other folder of the tree (a higher layer, hostsim/, tools/,
# ...) or a path with ".." fails the build, naming the file, the line and the folders allowed.
# Files are named relative to the current source folder; whenever one of them changes, every
# header and source of that folder is checked, listed or not.
#
# A header that HALVORN_INTERNAL_HEADERS names is its folder's own: only files of that folder
# may include it, whatever folders they may include otherwise.
set(HALVORN_INTERNAL_HEADERS "crew_movement/Internal.h")
function(halvorn_layer_includes target)
  cmake_parse_arguments(arg "" "" "FILES;MAY_INCLUDE" ${ARGN})
  set(files "")
  foreach(f ${arg_FILES})
    list(APPEND files "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  # Lists travel to the script with '|' between their items.
  string(REPLACE ";" "|" file_arg "${files}")
  string(REPLACE ";" "|" allowed_arg "${arg_MAY_INCLUDE}")
  string(REPLACE ";" ", " allowed_text "${arg_MAY_INCLUDE}")
  string(REPLACE ";" "|" internal_arg "${HALVORN_INTERNAL_HEADERS}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}-includes.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DFILES=${file_arg}"
            "-DALLOWED=${allowed_arg}" "-DINTERNAL=${internal_arg}" "-DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}" "-DSTAMP=${stamp}"
            -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
    DEPENDS ${files} "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
    COMMENT "Checking that ${target} includes only ${allowed_text}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()
