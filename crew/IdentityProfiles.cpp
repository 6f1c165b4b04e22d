// Identity profiles: function codes to crew vessel meshes.
#include "crew/CrewManager.h"

IdentityProfile identityProfiles[kProfileCapacity] = {};
std::int32_t profileCount = 0;
char crewMeshText[200] = {};

void CrewManager::BuildIdentityProfiles() {}
void CrewManager::ChooseCrewMesh(const char*) {}
