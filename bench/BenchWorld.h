// The worlds the benchmarks run in: a temporary copy of the build's root folder, a stand-in
// host on it that records no calls (as a long halvorn-sim session runs), and the fleets the
// benchmarks measure.
#pragma once

#include <memory>
#include <string>

#include "hostsim/World.h"

namespace bench {

// The temporary root folder of the whole benchmark run, made on first use and removed at exit.
const std::string& RootFolder();

// A started World with call recording off; null (after a message) when it cannot start.
std::unique_ptr<hostsim::World> NewWorld();

// Names of the fleet's vessels: the ships "Ship0".."Ship9", the crew vessels
// "UMmu_Sci-Walker_<i>" (of the crew vessel class, standing well clear of every airlock).
std::string ShipName(int i);
std::string CrewName(int i);

// A world of `ships` Halvorn ships 10 km apart and `crew` crew vessels drifting slowly at
// 9 km from the ships' line, each turning a little; null when any of them is refused. The
// World is kept between benchmark runs of the same fleet, because building 10,000 vessels
// takes longer than measuring them; a fleet of another shape replaces it.
hostsim::World* Fleet(int ships, int crew);
// Drops the kept fleet (before a benchmark that makes worlds of its own).
void DropFleet();

// Creates crew vessel i; false when the host refuses.
bool CreateCrew(hostsim::World& world, int i);

}  // namespace bench
