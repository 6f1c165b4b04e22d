// Simulation time, the system clock, seeded random numbers and the simulation step.
#include <cmath>

#include "hostsim/Internal.h"

namespace hostsim {
namespace {
constexpr double kMjdAtStart = 51544.5;  // days; the simulation starts at J2000
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

void World::Seed(std::uint32_t seed) {
    randState = 0x9E3779B97F4A7C15ull ^ seed;
}

// splitmix64: small, fast and the same on every platform.
double World::Rand() {
    randState += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = randState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
}

double World::Mjd() const {
    return kMjdAtStart + simTime / kSecondsPerDay;
}

void World::Step(double dt) {
    if (!std::isfinite(dt) || dt < 0.0) return;
    simTime += dt;
    sysTime += dt;
    simStep = dt;
    const double mjd = Mjd();
    // Each phase walks the vessels present when it begins; vessels deleted meanwhile are
    // skipped (their records outlive them), vessels created meanwhile join the next phase.
    // The list of a phase reuses the buffer of the previous step (a step run from within a
    // callback finds it taken and makes its own).
    std::vector<VesselRecord*> phase;
    phase.swap(phaseBuffer);
    phase.assign(vessels.begin(), vessels.end());
    for (std::size_t i = 0; i < phase.size(); ++i) {
        ReadAhead(phase, i, Walk::kCallbacks);
        VesselRecord* v = phase[i];
        if (v->deleted) continue;
        if (VESSEL2* cb = Callbacks(*v)) {
            CallbackScope scope(*this, v);
            cb->clbkPreStep(simTime, dt, mjd);
        }
    }
    Move(dt);
    phase.assign(vessels.begin(), vessels.end());
    for (std::size_t i = 0; i < phase.size(); ++i) {
        ReadAhead(phase, i, Walk::kCallbacks);
        VesselRecord* v = phase[i];
        if (v->deleted) continue;
        if (VESSEL2* cb = Callbacks(*v)) {
            CallbackScope scope(*this, v);
            cb->clbkPostStep(simTime, dt, mjd);
        }
    }
    phase.swap(phaseBuffer);
}

void World::Steps(int count, double dt) {
    for (int i = 0; i < count; ++i) Step(dt);
}

}  // namespace hostsim

using hostsim::World;

OAPIFUNC double oapiGetSimTime() {
    World* w = World::Current();
    if (w == nullptr) return 0.0;
    hostsim::Host(w).Record(HOST_CALL("oapiGetSimTime"), "");
    return w->SimTime();
}

OAPIFUNC double oapiGetSimStep() {
    World* w = World::Current();
    if (w == nullptr) return 0.0;
    hostsim::Host(w).Record(HOST_CALL("oapiGetSimStep"), "");
    return w->SimStep();
}

OAPIFUNC double oapiGetSysTime() {
    World* w = World::Current();
    if (w == nullptr) return 0.0;
    hostsim::Host(w).Record(HOST_CALL("oapiGetSysTime"), "");
    return w->SysTime();
}

OAPIFUNC double oapiRand() {
    World* w = World::Current();
    if (w == nullptr) return 0.0;
    hostsim::Host(w).Record(HOST_CALL("oapiRand"), "");
    return w->Rand();
}
