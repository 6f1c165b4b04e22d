# GoogleTest and GoogleMock built from source (Debian's googletest package puts the sources in
# /usr/src/googletest), for builds where no prebuilt package fits the target: the Windows
# cross-build. Provides the same GTest:: targets as find_package(GTest).
set(HALVORN_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source folder")
if(NOT EXISTS "${HALVORN_GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${HALVORN_GTEST_SOURCE_DIR} "
                      "(install Debian's googletest package)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${HALVORN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
