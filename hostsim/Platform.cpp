// The stand-in host's operating-system calls: loading and unloading libraries, and regions of
// memory for the record blocks.
#include "hostsim/Internal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#endif

#include <cstdint>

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

// Large pages need a privilege on Windows: every region gets plain pages.
void* MemoryRegion(std::size_t bytes, bool large) {
    (void)large;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeMemoryRegion(void* region, std::size_t bytes) {
    (void)bytes;
    if (region != nullptr) (void)VirtualFree(region, 0, MEM_RELEASE);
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

void* MemoryRegion(std::size_t bytes, bool large) {
    const std::size_t span = large ? bytes + kLargePageBytes : bytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (!large) return p;
    // Of the larger span, the part that starts on a large-page boundary is kept.
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const std::uintptr_t end = aligned + bytes;
    if (aligned > start) (void)munmap(p, aligned - start);
    if (start + span > end) (void)munmap(reinterpret_cast<void*>(end), start + span - end);
    // A hint: where the system has no large pages to give, the region keeps plain ones.
    (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeMemoryRegion(void* region, std::size_t bytes) {
    if (region != nullptr) (void)munmap(region, bytes);
}

#endif

}  // namespace os
}  // namespace hostsim
