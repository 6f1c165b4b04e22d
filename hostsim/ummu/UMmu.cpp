// The stand-in crew vessel class "UMmu": the vessel that stands for one crew member outside a
// ship. For now a plain VESSEL3 with the host's default behaviour.
#include <new>

#include "host/Host.h"

namespace {

class UMmu : public VESSEL3 {
  public:
    UMmu(OBJHANDLE hVessel, int flightmodel) : VESSEL3(hVessel, flightmodel) {}
};

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
    (void)hModule;
}

DLLCLBK const char* ModuleDate() {
    return "Oct 13 2011";
}

// The interface date "Aug 30 2010" as the host's Date2Int gives it; a constant, so that the
// host's count of Date2Int calls belongs to the vessel module under test alone.
DLLCLBK int GetModuleVersion() {
    return 20100830;
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) UMmu(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<UMmu*>(vessel);
}
