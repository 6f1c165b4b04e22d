# Lays out the host root folder in the build tree: the files of root/ (class configs, sample
# scenarios, profile samples) next to the module libraries that the build puts in Modules/.
# Every build lays the checkout's folders out afresh, removing them first, so that a file left
# in the build's root folder by hand (a stray identity profile, a saved scenario) never changes
# what the demo and the tests start from.
file(GLOB HALVORN_ROOT_ENTRIES RELATIVE ${CMAKE_SOURCE_DIR}/root CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/root/*)
set(HALVORN_ROOT_CLEAR)
foreach(entry ${HALVORN_ROOT_ENTRIES})
  list(APPEND HALVORN_ROOT_CLEAR COMMAND ${CMAKE_COMMAND} -E rm -rf ${HALVORN_ROOT_DIR}/${entry})
endforeach()
add_custom_target(root_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVORN_ROOT_DIR}
  ${HALVORN_ROOT_CLEAR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/root ${HALVORN_ROOT_DIR}
  COMMENT "Laying out the host root folder")
