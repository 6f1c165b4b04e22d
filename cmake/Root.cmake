# Lays out the host root folder in the build tree: the files of root/ (class configs, sample
# scenarios, profile samples) next to the module libraries that the build puts in Modules/.
add_custom_target(root_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVORN_ROOT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/root ${HALVORN_ROOT_DIR}
  COMMENT "Laying out the host root folder")
