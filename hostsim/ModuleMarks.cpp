// The marks of module code running under the stand-in host (see ModuleMarks.h).
#include "hostsim/ModuleMarks.h"

namespace hostsim {

namespace {
ModuleMarks marks;  // constant-initialised: readable from an allocation hook at any time
}

ModuleMarks& CurrentModuleMarks() {
    return marks;
}

}  // namespace hostsim
