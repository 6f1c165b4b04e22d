// Process attach of the Courier module: initialise the host library.
#include "host/Host.h"

#if defined(_WIN32)

extern "C" int __stdcall DllMain(HINSTANCE hModule, DWORD reason, void* reserved) {
    (void)reserved;
    if (reason == 1) InitLib(hModule);  // process attach
    return 1;
}

#else

__attribute__((constructor)) static void CourierLoaded() {
    InitLib(platform::OwnModuleHandle());
}

#endif
