// The module's entry points: build date, interface version, and vessel creation/destruction.
#include <new>

#include "module/Halvorn.h"

namespace {
int moduleVersion = 0;  // the interface version once computed, 0 before
}

DLLCLBK void InitModule(HINSTANCE hModule) {
    (void)hModule;  // class-level set-up happens per vessel in class setup
}

DLLCLBK const char* ModuleDate() {
    return "Oct 13 2011";
}

// The host interface version the module is built for, asked of the host once.
DLLCLBK int GetModuleVersion() {
    if (moduleVersion == 0) {
        char date[] = "Aug 30 2010";
        moduleVersion = Date2Int(date);
    }
    return moduleVersion;
}

// Creates a Halvorn on its VESSEL3 base and sets up its habitat wheel; null when the object
// cannot be allocated.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    Halvorn* vessel = new (std::nothrow) Halvorn(hvessel, flightmodel);
    if (vessel == nullptr) return nullptr;
    vessel->SetUpWheelAnimation();
    return vessel;
}

// Destroys a Halvorn. Its crew manager gives its crew link entry back for the next vessel,
// after handing the members it still has in flight over to another ship of this library.
DLLCLBK void ovcExit(VESSEL* vessel) {
    if (vessel == nullptr) return;
    delete static_cast<Halvorn*>(vessel);
}
