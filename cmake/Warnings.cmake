# Warnings as errors for every target of the project, and the sanitizer build.
set(HALVORN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
    -Wformat=2 -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough -Werror)

function(halvorn_target_defaults target)
  target_compile_options(${target} PRIVATE ${HALVORN_WARNINGS})
  if(HALVORN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fsanitize=float-cast-overflow -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined
                        -fsanitize=float-cast-overflow)
  endif()
endfunction()

# A loadable module of the host root folder, built on the host interface and the host library: named <name>.dll on every platform, placed in
# the root folder's Modules/ folder, exporting only what it marks for export, and free of
# unique symbols so that unloading it really drops its module-wide state.
function(halvorn_host_module target outname subdir)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE hostif hostsim)
  halvorn_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${outname}
    LIBRARY_OUTPUT_DIRECTORY "${HALVORN_MODULES_DIR}/${subdir}"
    RUNTIME_OUTPUT_DIRECTORY "${HALVORN_MODULES_DIR}/${subdir}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "${CMAKE_BINARY_DIR}/bin")
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic)
  else()
    # The runtime linked in, so that the library stands alone in a modules folder.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
