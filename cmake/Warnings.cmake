# Warnings as errors for every target of the project, the sanitizer build and the libFuzzer
# build. g++ is the main compiler; clang builds the same code for coverage-guided fuzzing, with
# the few settings that only g++ knows replaced by their clang counterparts.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(HALVORN_CLANG ON)
else()
  set(HALVORN_CLANG OFF)
endif()

# g++'s -Wshadow=local (a local hiding another local) has no clang spelling; clang's -Wshadow
# covers the same case.
if(HALVORN_CLANG)
  set(HALVORN_SHADOW_WARNING -Wshadow)
else()
  set(HALVORN_SHADOW_WARNING -Wshadow=local)
endif()
set(HALVORN_WARNINGS -Wall -Wextra -Wpedantic ${HALVORN_SHADOW_WARNING} -Wnon-virtual-dtor
    -Wcast-align -Wformat=2 -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough -Werror)

# Coverage for libFuzzer. Code that stays loaded for the whole process (the fuzz targets, the
# stand-in host library) is instrumented the usual way. The module libraries are loaded and
# unloaded again with every fresh World, and libFuzzer keeps pointers into the counters of every
# library it was told about, so they are instrumented with bool flags instead: the fuzz target
# registers their flags itself and copies them into counters of its own before each unload (see
# fuzz/Coverage.cpp).
set(HALVORN_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
set(HALVORN_FUZZ_MODULE_COVERAGE -fsanitize-coverage=inline-bool-flag,trace-cmp)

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

# The compile settings of the code of a loadable module (see halvorn_host_module), for the
# module itself or for an object library that modules share: the host interface, warnings,
# hidden symbols, no unique symbols, and the coverage flags of the libFuzzer build.
function(halvorn_module_code target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE hostif hostsim)
  halvorn_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # g++ makes some template statics unique symbols, which keep a library loaded after its last
  # dlclose, so that unloading it would not drop its module-wide state; clang never makes them
  # and has no such option.
  if(NOT WIN32 AND NOT HALVORN_CLANG)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  if(HALVORN_LIBFUZZER)
    target_compile_options(${target} PRIVATE ${HALVORN_FUZZ_MODULE_COVERAGE})
  endif()
endfunction()

# A loadable module of the host root folder, built on the host interface and the host library:
# named <name>.dll on every platform, placed in the root folder's Modules/ folder, exporting only
# what it marks for export, and free of unique symbols so that unloading it really drops its
# module-wide state.
function(halvorn_host_module target outname subdir)
  halvorn_module_code(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${outname}
    LIBRARY_OUTPUT_DIRECTORY "${HALVORN_MODULES_DIR}/${subdir}"
    RUNTIME_OUTPUT_DIRECTORY "${HALVORN_MODULES_DIR}/${subdir}"
    BUILD_RPATH "${CMAKE_BINARY_DIR}/bin")
  if(NOT WIN32)
    # Every symbol resolved at link time. clang links its sanitizer runtimes into programs
    # only, so a sanitized clang library leaves their symbols to the program that loads it.
    if(NOT (HALVORN_CLANG AND HALVORN_SANITIZE))
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  else()
    # The runtime linked in, so that the library stands alone in a modules folder.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
