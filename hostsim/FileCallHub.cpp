// The file layer's table of system calls, shared by every copy of the layer in the process:
// the module's, the stand-in add-ons' and the test program's. Faults armed through any copy
// reach them all.
#include "host/FileSystemCalls.h"
#include "host/OrbiterApi.h"

extern "C" OAPIFUNC platform::FileCallHub* HostFileCallHub() {
    static platform::FileCallHub hub = {sizeof(platform::FileCallHub), {}, {}};
    return &hub;
}
