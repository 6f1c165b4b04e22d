// Boarding through the airlock and transfer arrivals.
#include "crew/CrewManager.h"

int CrewManager::ProcessStep() { return kNotReady; }
int CrewLink::ScanForBoarders() { return 0; }
