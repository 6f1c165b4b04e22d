// The operating-system side of a module's load glue.
#include "host/ModuleGlue.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace platform {

#if defined(_WIN32)

HINSTANCE OwnModuleHandle() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&OwnModuleHandle), &module)) {
        return nullptr;
    }
    return reinterpret_cast<HINSTANCE>(module);
}

void* FindModuleExport(HINSTANCE hModule, const char* name) {
    if (hModule == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(hModule), name));
}

#else

namespace {
void* ownHandle = nullptr;  // found once, while the module is being loaded
}

HINSTANCE OwnModuleHandle() {
    if (ownHandle == nullptr) {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&OwnModuleHandle), &info) != 0 &&
            info.dli_fname != nullptr) {
            ownHandle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
            // The lookup took a reference of its own; the loader's reference keeps it loaded.
            if (ownHandle != nullptr) (void)dlclose(ownHandle);
        }
    }
    return static_cast<HINSTANCE>(ownHandle);
}

void* FindModuleExport(HINSTANCE hModule, const char* name) {
    if (hModule == nullptr || name == nullptr) return nullptr;
    return dlsym(static_cast<void*>(hModule), name);
}

#endif

}  // namespace platform
