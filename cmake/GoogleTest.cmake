# GoogleTest and GoogleMock for the tests (the GTest:: targets) and CTest's registration of each
# test case (gtest_discover_tests). Native builds use Debian's packages; a cross build has no
# package for its target system and builds them from the sources Debian ships.
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/GoogleTestFromSource.cmake)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers every test case of a GoogleTest program as a CTest test of its own, named
# Suite.Case, so that the cases run in parallel and a failure names its case. The cases are
# listed when CTest starts (not at build time), through the cross build's emulator where there
# is one: under Wine the listing needs the Wine server that the test run starts, and its first
# start in a fresh prefix takes a while, hence the long timeout.
function(halvorn_gtest_cases target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 ${ARGN})
endfunction()
