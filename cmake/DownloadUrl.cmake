# The crew add-on's download address, a setting of the build (HALVORN_UMMU_DOWNLOAD_URL), goes
# into the module as a generated header holding it as a C string literal. A compile definition
# cannot carry every text (a '#' starts a comment in the generated build files); the header
# keeps any text, byte for byte.

# Sets out_var to text written as the body of a C string literal: printable ASCII stays as it
# is except '\' and '"', which are escaped; every other byte becomes a three-digit octal escape
# (which, unlike \x, never swallows the characters that follow it).
function(halvorn_c_string_body text out_var)
  set(body "")
  string(LENGTH "${text}" length)
  if(length GREATER 0)
    math(EXPR last "${length} - 1")
    foreach(i RANGE 0 ${last})
      string(SUBSTRING "${text}" ${i} 1 c)
      if(c STREQUAL "\\")
        string(APPEND body "\\\\")
      elseif(c STREQUAL "\"")
        string(APPEND body "\\\"")
      elseif(c MATCHES "^[ -~]$")
        string(APPEND body "${c}")
      else()
        string(HEX "${c}" hex)
        math(EXPR code "0x${hex}")
        math(EXPR d1 "${code} / 64")
        math(EXPR d2 "(${code} / 8) % 8")
        math(EXPR d3 "${code} % 8")
        string(APPEND body "\\${d1}${d2}${d3}")
      endif()
    endforeach()
  endif()
  set(${out_var} "${body}" PARENT_SCOPE)
endfunction()

# Gives a target the header HalvornDownloadUrl.h, defining HALVORN_UMMU_DOWNLOAD_URL as the
# string literal of url, in a folder of its own on its include path.
function(halvorn_download_url_header target url)
  halvorn_c_string_body("${url}" literal)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-generated")
  set(header "${dir}/HalvornDownloadUrl.h")
  set(content "// Written by the build from the setting HALVORN_UMMU_DOWNLOAD_URL: the crew add-on's
// download address that the setup notice shows.
#pragma once
#define HALVORN_UMMU_DOWNLOAD_URL \"${literal}\"
")
  # Written only when it changes, so that a new configure rebuilds nothing needlessly.
  set(old "")
  if(EXISTS "${header}")
    file(READ "${header}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${header}" "${content}")
  endif()
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
