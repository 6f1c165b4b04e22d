// Process attach and detach of the module library: attach initialises the host library
// and looks up the module's optional exit routine, detach calls it when one was found.
#include "host/Host.h"

namespace {

typedef void (*ExitRoutine)(HINSTANCE);
ExitRoutine exitRoutine = nullptr;  // the module's own exit function, or none

void ProcessAttach(HINSTANCE hModule) {
    InitLib(hModule);
    void* found = platform::FindModuleExport(hModule, "ExitModule");
    if (found == nullptr) found = platform::FindModuleExport(hModule, "opcDLLExit");
    exitRoutine = reinterpret_cast<ExitRoutine>(found);
}

void ProcessDetach(HINSTANCE hModule) {
    if (exitRoutine != nullptr) exitRoutine(hModule);
}

}  // namespace

#if defined(_WIN32)

extern "C" int __stdcall DllMain(HINSTANCE hModule, DWORD reason, void* reserved) {
    (void)reserved;
    if (reason == 1)
        ProcessAttach(hModule);  // process attach
    else if (reason == 0)
        ProcessDetach(hModule);  // process detach
    return 1;                    // thread notifications: nothing to do
}

#else

__attribute__((constructor)) static void ModuleLoaded() {
    ProcessAttach(platform::OwnModuleHandle());
}

__attribute__((destructor)) static void ModuleUnloaded() {
    ProcessDetach(platform::OwnModuleHandle());
}

#endif
