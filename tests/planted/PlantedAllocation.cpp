// Linked into a second build of the module only, the allocation check's counter-proof: every
// file the module opens through the file layer first allocates a few bytes, as a careless
// change to a callback would. The linker sends the module's calls of platform::FileOpen here.
#include <cstdlib>

#include "host/PlatformFiles.h"

namespace {
void* volatile planted = nullptr;  // volatile: the allocation cannot be optimised away
}

extern "C" platform::File* __real__ZN8platform8FileOpenEPKcS1_(const char* path, const char* mode);

// Named, so that the check can say where the allocation it caught came from.
extern "C" __attribute__((visibility("default"))) platform::File*
__wrap__ZN8platform8FileOpenEPKcS1_(const char* path, const char* mode) {
    planted = std::malloc(16);
    std::free(planted);
    return __real__ZN8platform8FileOpenEPKcS1_(path, mode);
}
