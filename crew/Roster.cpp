// Roster operations.
#include "crew/CrewManager.h"

void CrewManager::SanitiseName(char* text) { (void)text; }
int CrewManager::AddMember(const char*, int, int, int, const char*) { return 0; }
int CrewManager::RemoveMember(const char*) { return 0; }
int CrewManager::SetSeatCount(int) { return 0; }
int CrewManager::CrewCount() const { return 0; }
const char* CrewManager::NameAt(int) const { return emptyText; }
int CrewManager::AgeAt(int) const { return -1; }
const char* CrewManager::FunctionAt(int) const { return emptyText; }
int CrewManager::AgeOf(const char*) const { return -1; }
const char* CrewManager::FunctionOf(const char*) const { return nullptr; }
const char* CrewManager::LastArrivalName() const { return lastArrivalName; }
const char* CrewManager::LastDepartureName() const { return lastDepartureName; }
int CrewManager::SelectDock(int) { return 0; }
int CrewManager::SetDoorState(int) { return -1; }
int CrewManager::RefreshDoorState() { return -1; }
int CrewManager::DefineAirlock(int, float, float, float, float, float, float) { return 0; }
int CrewManager::SetEvaPlacement(const VECTOR3&, const VECTOR3&) { return 0; }
