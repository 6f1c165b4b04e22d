// Crew lines of the scenario file.
#include "crew/CrewManager.h"

int CrewManager::SaveToScenario(FILEHANDLE) const { return 0; }
int CrewManager::ParseScenarioLine(const char*) { return 0; }
