# Runs one case of the malformed corpus (see CMakeLists.txt beside it): -DTOOL, -DEMULATOR
# (what runs TOOL in a cross build, or empty), -DCASE (the .hsim or .scn file), -DROOT (the
# build's root folder), -DWORK (a folder of this case's own).
get_filename_component(dir ${CASE} DIRECTORY)
get_filename_component(name ${CASE} NAME)
get_filename_component(stem ${CASE} NAME_WE)
get_filename_component(kind ${CASE} EXT)
file(READ ${dir}/${stem}.err expected)
string(STRIP "${expected}" expected)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(kind STREQUAL ".hsim")
  execute_process(COMMAND ${EMULATOR} ${TOOL} --temp-root ${name}
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  file(COPY ${ROOT}/ DESTINATION ${WORK}/root)
  file(COPY_FILE ${CASE} ${WORK}/root/Scenarios/${name})
  file(WRITE ${WORK}/load.hsim "load Scenarios/${name}\n")
  execute_process(COMMAND ${EMULATOR} ${TOOL} --root ${WORK}/root INPUT_FILE ${WORK}/load.hsim
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
string(REPLACE "\r" "" err "${err}")  # a Windows build ends its lines with \r\n
# Where a missing file was looked for names a temporary folder of this run: written alike.
string(REGEX REPLACE "temporary root folder [^ ]+ \\(a copy of [^)]+\\)"
       "temporary root folder TEMP (a copy of ROOT)" err "${err}")
string(STRIP "${err}" err)
set(problems "")
if(NOT "${status}" STREQUAL "2")
  string(APPEND problems "exit status ${status}, expected 2\n")
endif()
if(NOT err STREQUAL expected)
  string(APPEND problems "stderr is not the expected error\n--- expected:\n${expected}\n")
endif()
if(kind STREQUAL ".scn")
  # Nothing of a refused file is created: a second run lists no vessel.
  file(WRITE ${WORK}/list.hsim "fails load Scenarios/${name}\nvessels\nexpect \"\"\n")
  execute_process(COMMAND ${EMULATOR} ${TOOL} --root ${WORK}/root INPUT_FILE ${WORK}/list.hsim
    RESULT_VARIABLE listed OUTPUT_VARIABLE listOut ERROR_VARIABLE listErr)
  if(NOT "${listed}" STREQUAL "0")
    string(APPEND problems "the refused file created vessels:\n${listOut}${listErr}\n")
  endif()
  file(REMOVE_RECURSE ${WORK}/root)
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
