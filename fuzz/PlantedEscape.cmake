# Runs CommandFuzz on one input with a change outside the root folder planted after it
# (HALVORN_FUZZ_PLANT_ESCAPE=KIND): the run must fail with the guard's report of that change,
# and the change must not have been made. -DTOOL, -DKIND, -DINPUT. The guard stops the run with
# abort(), so the run's temporary root folder, which its report names, is removed here.
set(ENV{HALVORN_FUZZ_PLANT_ESCAPE} ${KIND})
execute_process(COMMAND ${TOOL} ${INPUT} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(problems "")
if("${status}" STREQUAL "0")
  string(APPEND problems "the run passed\n")
endif()
string(FIND "${err}" "a file outside the root folder" caught)
string(FIND "${err}" "while: the planted escape ${KIND}" planted)
if(caught EQUAL -1 OR planted EQUAL -1)
  string(APPEND problems "no report of the planted ${KIND}\n")
endif()
string(REGEX MATCH "-> ([^ ]*halvorn-planted-escape) " path "${err}")
if(path AND EXISTS "${CMAKE_MATCH_1}")
  string(APPEND problems "the planted file was made: ${CMAKE_MATCH_1}\n")
  file(REMOVE_RECURSE "${CMAKE_MATCH_1}")
endif()
string(REGEX MATCH "outside the root folder ([^\n]*/halvorn-root-[0-9a-f]+)\n" root "${err}")
if(root AND IS_DIRECTORY "${CMAKE_MATCH_1}")
  file(REMOVE_RECURSE "${CMAKE_MATCH_1}")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
