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
    const auto runPhase = [this](const auto& call) {
        const std::vector<VesselRecord*> phase = Listed();
        for (VesselRecord* v : phase) {
            VESSEL2* cb = v->deleted ? nullptr : Callbacks(*v);
            if (cb == nullptr) continue;
            CallbackScope scope(*this, v);
            call(*cb);
        }
    };
    runPhase([&](VESSEL2& cb) { cb.clbkPreStep(simTime, dt, mjd); });
    Move(dt);
    runPhase([&](VESSEL2& cb) { cb.clbkPostStep(simTime, dt, mjd); });
    if (inputObserver != nullptr && callbackDepth == 0) inputObserver->Stepped(dt);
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
