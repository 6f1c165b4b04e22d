// The habitat wheel.
#include "module/Halvorn.h"

void Halvorn::SetUpWheelAnimation() {}
void Halvorn::UpdateWheel() {}
int Halvorn::KeyWheel() { return 1; }
