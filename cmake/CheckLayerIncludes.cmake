# Run by halvorn_layer_includes (Layers.cmake) as cmake -P with SOURCE_DIR, FILES, ALLOWED and
# INTERNAL ('|'-separated), FOLDER and STAMP: fails when a file includes a header of a folder of
# the source tree that ALLOWED does not name, or a header that INTERNAL names from outside that
# header's folder, and touches STAMP otherwise.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" files "${FILES}")
# The folder's files that no list names yet are checked as well.
file(GLOB folder_files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
list(APPEND files ${folder_files})
list(REMOVE_DUPLICATES files)
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" internal "${INTERNAL}")
file(RELATIVE_PATH own_folder "${SOURCE_DIR}" "${FOLDER}")
set(errors "")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" path "${line}")
    if(path MATCHES "\\.\\.")
      string(APPEND errors "${file}: ${line}: no \"..\" in an include\n")
      continue()
    endif()
    if(NOT path MATCHES "/")
      continue()  # a standard header or one the build writes beside the target
    endif()
    string(REGEX REPLACE "/.*$" "" folder "${path}")
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
      continue()  # a header of a library outside the tree
    endif()
    if(path IN_LIST internal AND NOT folder STREQUAL own_folder)
      string(APPEND errors
             "${file}: ${line}: ${path} is internal to ${folder}/, which alone may include it\n")
      continue()
    endif()
    if(NOT folder IN_LIST allowed)
      string(REPLACE ";" ", " allowed_text "${allowed}")
      string(APPEND errors
             "${file}: ${line}: ${folder}/ is not a folder this layer may include (${allowed_text})\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(NOTICE "${errors}")  # one line each, as written
  message(FATAL_ERROR "An include runs against the layers of the module (see above).")
endif()
file(TOUCH "${STAMP}")
