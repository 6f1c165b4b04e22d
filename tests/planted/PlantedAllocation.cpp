// Linked into a second build of the module only, the allocation check's counter-proof: every
// file the module opens through the file layer first allocates a few bytes, as a careless
// change to a callback would. The linker sends the module's calls of the C library's open()
// here (the file layer opens every file and folder with it on Linux).
#include <fcntl.h>

#include <cstdarg>
#include <cstdlib>

namespace {
void* volatile planted = nullptr;  // volatile: the allocation cannot be optimised away
}

extern "C" int __real_open(const char* path, int flags, ...);

// Named, so that the check can say where the allocation it caught came from.
extern "C" __attribute__((visibility("default"))) int __wrap_open(const char* path, int flags,
                                                                  ...) {
    planted = std::malloc(16);
    std::free(planted);
    if ((flags & O_CREAT) == 0) return __real_open(path, flags);
    std::va_list args;
    va_start(args, flags);
    const int mode = va_arg(args, int);  // passed only with O_CREAT
    va_end(args);
    return __real_open(path, flags, mode);
}
