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
    std::vector<PhaseEntry> phase;
    phase.swap(phaseBuffer);
    TakePhase(phase);
    RunPhase(phase, [&](VESSEL2& cb) { cb.clbkPreStep(simTime, dt, mjd); });
    Move(dt);
    TakePhase(phase);
    RunPhase(phase, [&](VESSEL2& cb) { cb.clbkPostStep(simTime, dt, mjd); });
    phase.swap(phaseBuffer);
}

// The live vessels with their callbacks, in host order. The list of them is kept between
// steps and made again only after the vessel list changed, so that a phase reads no record.
void World::TakePhase(std::vector<PhaseEntry>& phase) {
    if (stepListStale) {
        stepList.clear();
        for (VesselRecord* v : vessels) stepList.push_back(PhaseEntry{v, Callbacks(*v)});
        stepListStale = false;
    }
    phase.assign(stepList.begin(), stepList.end());
}

// Calls each vessel of a phase that has callbacks. A vessel's record is read only when some
// vessel has been deleted since the phase began (it may be one of the phase's: it is then
// skipped); the callbacks' objects are read ahead, as a walk through thousands of vessels
// would otherwise wait on memory for each.
template <typename Call>
void World::RunPhase(const std::vector<PhaseEntry>& phase, const Call& call) {
    constexpr std::size_t kAhead = 16;
    const std::uint64_t deletionsBefore = deletions;
    for (std::size_t i = 0; i < phase.size(); ++i) {
        if (i + kAhead < phase.size()) __builtin_prefetch(phase[i + kAhead].callbacks);
        VESSEL2* cb = phase[i].callbacks;
        VesselRecord* v = phase[i].vessel;
        if (cb == nullptr || (deletions != deletionsBefore && v->deleted)) continue;
        CallbackScope scope(*this, v);
        call(*cb);
    }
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
