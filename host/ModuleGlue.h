// What a module's load glue needs of the operating system: its own instance handle and the
// lookup of its own exports by name.
#pragma once

#include "host/OrbiterApi.h"

namespace platform {

// The instance handle of the module that contains this code.
HINSTANCE OwnModuleHandle();
// Address of an export of the module hModule by name, or null.
void* FindModuleExport(HINSTANCE hModule, const char* name);

}  // namespace platform
