# The crew add-on's download address, a setting of the build (HALVORN_UMMU_DOWNLOAD_URL), goes
# into each module library as a generated source file that defines one constant, the address
# as a C string literal. The rest of the module is compiled once for every library built from
# it; only this file differs. A compile definition cannot carry every text (a '#' starts a
# comment in the generated build files); the literal keeps any text, byte for byte.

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

# Adds to a module library the source that defines kUmmuDownloadUrl, the address url as a
# string literal, written into a folder of the library's own.
function(halvorn_download_url_source target url)
  halvorn_c_string_body("${url}" literal)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}-generated/DownloadUrl.cpp")
  set(content "// Written by the build from the setting HALVORN_UMMU_DOWNLOAD_URL: the crew add-on's
// download address that the setup notice shows.
extern const char kUmmuDownloadUrl[];
const char kUmmuDownloadUrl[] = \"${literal}\";
")
  # Written only when it changes, so that a new configure rebuilds nothing needlessly.
  set(old "")
  if(EXISTS "${source}")
    file(READ "${source}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${source}" "${content}")
  endif()
  target_sources(${target} PRIVATE "${source}")
endfunction()
