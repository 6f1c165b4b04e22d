// Binding a crew manager to its vessel, the crew add-on's version, and the setup notice.
#include "crew/CrewManager.h"

std::int32_t nextLinkIndex = 0;
float cachedUmmuVersion = 0.0f;

int CrewManager::InitForVessel(OBJHANDLE vesselHandle) {
    (void)vesselHandle;
    return -1;
}
void CrewManager::ShowSetupNotice(const char* vesselName) { (void)vesselName; }
float CrewManager::ReadUmmuVersion() { return -1.0f; }
