// The 24 airlocks and Shift+1 / Shift+2.
#include "module/Halvorn.h"

void Halvorn::DefineSelectedAirlock() {}
int Halvorn::KeyPreviousAirlock() { return 1; }
int Halvorn::KeyNextAirlock() { return 1; }
