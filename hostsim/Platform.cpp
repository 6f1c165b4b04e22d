// The stand-in host's operating-system calls: loading and unloading libraries, and regions of
// memory for the record blocks.
#include "hostsim/Internal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#endif

#include <new>

namespace hostsim {
namespace os {

#if defined(_WIN32)

void* LibraryOpen(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
}

void* LibrarySymbol(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void LibraryClose(void* library) {
    if (library != nullptr) (void)FreeLibrary(static_cast<HMODULE>(library));
}

std::string LibraryError() {
    return Fmt("error %lu", static_cast<unsigned long>(GetLastError()));
}

#else

void* LibraryOpen(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return dlsym(library, name);
}

void LibraryClose(void* library) {
    if (library != nullptr) (void)dlclose(library);  // nothing to do when it fails
}

std::string LibraryError() {
    const char* e = dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown error");
}

#endif

// Regions come from the heap, aligned; on Linux a large region is then marked for
// transparent huge pages (a hint: where the system has none to give, it keeps plain pages).
// Large pages need a privilege on Windows, so there every region keeps plain pages.
void* MemoryRegion(std::size_t bytes, bool large) {
    const std::align_val_t alignment{large ? kLargePageBytes : kPlainAlignment};
    void* region = ::operator new(bytes, alignment, std::nothrow);
#if !defined(_WIN32)
    if (region != nullptr && large) (void)madvise(region, bytes, MADV_HUGEPAGE);
#endif
    return region;
}

void FreeMemoryRegion(void* region, bool large) {
    ::operator delete (region, std::align_val_t{large ? kLargePageBytes : kPlainAlignment});
}

}  // namespace os
}  // namespace hostsim
