// Process attach of a stand-in add-on module: initialise the host library. Every stand-in
// module built on the host library compiles this file into itself.
#include "host/Host.h"

#if defined(_WIN32)

extern "C" int __stdcall DllMain(HINSTANCE hModule, DWORD reason, void* reserved) {
    (void)reserved;
    if (reason == 1) InitLib(hModule);  // process attach
    return 1;
}

#else

__attribute__((constructor)) static void AddOnLoaded() {
    InitLib(platform::OwnModuleHandle());
}

#endif
