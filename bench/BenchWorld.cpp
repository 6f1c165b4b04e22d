// The benchmarks' root folder and fleets.
#include "bench/BenchWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace bench {
namespace fs = std::filesystem;

namespace {

// Makes one temporary root folder per process and builds every benchmark World on it, keeping the
// last completed fleet for reuse. Fleet calls NewWorld, which calls RootFolder, so the folder
// appears on first demand. The variables below hold that state between calls, and an exit handler
// drops the kept World before deleting the folder.
std::string rootFolder;
std::unique_ptr<hostsim::World> fleetWorld;
int fleetShips = -1;
int fleetCrew = -1;

void RemoveRootFolder() {
    fleetWorld.reset();  // the World leaves the folder before it goes
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ec;
    if (!rootFolder.empty()) fs::remove_all(rootFolder, ec);
}

}  // namespace

const std::string& RootFolder() {
    if (!rootFolder.empty()) return rootFolder;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return rootFolder;
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && rootFolder.empty(); ++attempt) {
        const fs::path candidate = base / ("halvorn-bench-" + std::to_string(rd()));
        // create_directory returns false without an error when the folder already exists, so a
        // name in use is passed over and another number drawn.
        if (fs::create_directory(candidate, ec) && !ec) rootFolder = candidate.string();
    }
    if (rootFolder.empty()) return rootFolder;
    fs::copy(HALVORN_BUILD_ROOT, rootFolder, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "halvorn-bench: cannot copy %s: %s\n", HALVORN_BUILD_ROOT,
                     ec.message().c_str());
    }
    // Registered even after a failed copy, so a partly filled folder is removed too.
    std::atexit(RemoveRootFolder);
    return rootFolder;
}

std::unique_ptr<hostsim::World> NewWorld() {
    const std::string& root = RootFolder();
    if (root.empty()) {
        std::fprintf(stderr, "halvorn-bench: no temporary root folder\n");
        return nullptr;
    }
    auto world = std::make_unique<hostsim::World>(root);
    if (!world->Started()) {
        std::fprintf(stderr, "halvorn-bench: %s\n", world->LastError().c_str());
        return nullptr;
    }
    world->SetRecording(false);
    return world;
}

std::string ShipName(int i) {
    return "Ship" + std::to_string(i);
}

std::string CrewName(int i) {
    return "UMmu_Sci-Walker_" + std::to_string(i);
}

bool CreateCrew(hostsim::World& world, int i) {
    // Rows of 100, 3 apart: i = 250 gives x = 50 * 3 = 150 and z = 2 * 3 = 6.
    const VECTOR3 pos = {static_cast<double>(i % 100) * 3.0, 9000.0,
                         static_cast<double>(i / 100) * 3.0};
    const std::string name = CrewName(i);
    if (world.Create(name, "UMmu", pos) == nullptr) return false;
    // Drifting and turning, so that every step moves every vessel.
    return world.SetVelocity(name, VECTOR3{0.01, 0.0, 0.02}) &&
           world.Spin(name, VECTOR3{0.0, 0.001, 0.0});
}

hostsim::World* Fleet(int ships, int crew) {
    if (fleetWorld && fleetShips == ships && fleetCrew == crew) return fleetWorld.get();
    // NewWorld runs before the assignment releases the old pointer, so without this two Worlds
    // would share the root folder for a while.
    DropFleet();
    fleetWorld = NewWorld();
    if (!fleetWorld) return nullptr;
    for (int s = 0; s < ships; ++s) {
        const VECTOR3 pos = {static_cast<double>(s) * 10000.0, 0.0, 0.0};
        if (fleetWorld->Create(ShipName(s), "Halvorn", pos) == nullptr) {
            // The message is read first, because DropFleet destroys the World that supplies it.
            std::fprintf(stderr, "halvorn-bench: %s\n", fleetWorld->LastError().c_str());
            DropFleet();
            return nullptr;
        }
    }
    for (int i = 0; i < crew; ++i) {
        if (!CreateCrew(*fleetWorld, i)) {
            std::fprintf(stderr, "halvorn-bench: %s\n", fleetWorld->LastError().c_str());
            DropFleet();
            return nullptr;
        }
    }
    // Set only once every vessel exists, so a partly built fleet never matches a later request.
    fleetShips = ships;
    fleetCrew = crew;
    return fleetWorld.get();
}

// Pointers that Fleet returned earlier dangle after this call.
void DropFleet() {
    fleetWorld.reset();
    fleetShips = -1;
    fleetCrew = -1;
}

}  // namespace bench
