// The entry points of a stand-in vessel module: one vessel class, made and deleted by the
// host, and the module's date and interface version. A module states them once, in one of
// its source files, with HOSTSIM_VESSEL_MODULE(Class, "Mon DD YYYY", version); the version is
// a constant (the date as the host's Date2Int gives it), so that the host's count of Date2Int
// calls belongs to the vessel module under test alone.
#pragma once

#include <new>

#include "host/Host.h"

namespace hostsim {
// The settings of the stand-in add-ons, by name (their choices: hostsim::Settings()).
constexpr const char* kCrewVesselsSetting = "crew-vessels";
constexpr const char* kCourierSetting = "courier";
}  // namespace hostsim

// The stand-in host's choice for a setting of the stand-in add-ons ("crew-vessels", "courier":
// hostsim::Settings() in hostsim/World.h), copied into value (size bytes, terminated): 1, or 0
// with value empty for an unknown name, no World or a value that does not fit.
OAPIFUNC int hostsimSetting(const char* name, char* value, int size);

#define HOSTSIM_VESSEL_MODULE(VesselClass, date, version)            \
    DLLCLBK void InitModule(HINSTANCE hModule) {                     \
        (void)hModule;                                               \
    }                                                                \
    DLLCLBK const char* ModuleDate() {                               \
        return date;                                                 \
    }                                                                \
    DLLCLBK int GetModuleVersion() {                                 \
        return version;                                              \
    }                                                                \
    DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {    \
        return new (std::nothrow) VesselClass(hvessel, flightmodel); \
    }                                                                \
    DLLCLBK void ovcExit(VESSEL* vessel) {                           \
        delete static_cast<VesselClass*>(vessel);                    \
    }
