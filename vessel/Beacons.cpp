// The 132 beacon lights.
#include "module/Halvorn.h"

void Halvorn::SetUpBeacons() {}
