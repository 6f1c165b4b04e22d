// The two wheel sounds.
#include "module/Halvorn.h"

void Halvorn::ConnectSound() { soundId = -1; }
void Halvorn::PlayWheelSound(int slot) { (void)slot; }
