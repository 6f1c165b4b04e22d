// The crew link and its "UMmu" presence point.
#include "crew_movement/CrewLink.h"

CrewLink crewLinks[kCrewLinkCapacity] = {};

int CrewLink::CrewAddOnInstalled() { return kNotInstalled; }
int CrewLink::InitLink(OBJHANDLE) { return kNotInstalled; }
int CrewLink::PublishAirlock(int, float, float, float, float, float, float) { return kRefused; }
int CrewLink::PublishDoorState(int) { return kRefused; }
int CrewLink::PublishSecondFigure(int) { return kRefused; }
int CrewLink::PublishFreeSeats(int) { return kRefused; }
int CrewLink::PublishedDoorState() const { return -1; }
int CrewLink::DockedFreeSeats(int) const { return -1; }
