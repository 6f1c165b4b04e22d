// The crew keys 1, 2, E, S and the arrival notices.
#include "module/Halvorn.h"

int Halvorn::KeyPreviousCrew() { return 1; }
int Halvorn::KeyNextCrew() { return 1; }
int Halvorn::KeyEva() { return 1; }
int Halvorn::KeyHeadCount() { return 1; }
void Halvorn::StepCrew() {}
