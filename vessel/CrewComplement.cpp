// The crew block of class setup.
#include "module/Halvorn.h"

void Halvorn::SetUpCrewComplement() {}
