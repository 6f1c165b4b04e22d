# The libFuzzer build (HALVORN_LIBFUZZER): clang, whichever version is installed, with its
# libFuzzer runtime, which Debian ships apart from the compiler (libclang-rt-dev). The runtime
# is checked by linking a small fuzz target, so that a missing one says so at configure time
# rather than as a link error of every target.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HALVORN_LIBFUZZER needs clang (the fuzz preset sets clang++)")
endif()
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] HALVORN_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT HALVORN_HAVE_LIBFUZZER)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot link a libFuzzer target: its runtime is "
                      "missing (Debian: libclang-rt-dev)")
endif()
set(HALVORN_SANITIZE ON CACHE BOOL "" FORCE)
