// The stand-in host's operating-system calls: loading and unloading libraries.
#include "hostsim/Internal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostsim {
namespace os {

#if defined(_WIN32)

// Each system's library calls sit behind the same four functions, with handles passed as void* and
// null meaning failure.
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
    // Reads the calling thread's last error, so ask before another system call replaces it.
    return Fmt("error %lu", static_cast<unsigned long>(GetLastError()));
}

#else

void* LibraryOpen(const std::string& path) {
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps one
    // module's ovcInit from serving another's references.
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
    // Reading the error also clears it, so a second call gives "unknown error".
    const char* e = dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown error");
}

#endif

}  // namespace os
}  // namespace hostsim
