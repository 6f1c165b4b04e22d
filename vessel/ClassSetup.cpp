// Class setup: size, masses, inertia, propellant, engines, flames, camera and mesh.
#include "module/Halvorn.h"

void Halvorn::SetUpPhysicalModel() {}
void Halvorn::SetUpCameraAndMesh() {}
