// halvorn-phases N: one Halvorn and N crew vessels through every phase of a session, each phase
// bracketed for callgrind, so that the instructions of each can be counted by themselves:
//
//   valgrind --tool=callgrind --collect-atstart=no bin/halvorn-phases 1000
//
// writes one dump per phase (its description "Client Request: PHASE"). The phases: create
// (the ship and the crew vessels), step (ten host steps of 0.02 s), scan (ten boarding scans
// of the ship, each examining every crew vessel), census, save, reload (clear, then load the
// saved scenario) and delete (every vessel, one by one, the first of the host's list each
// time). Outside valgrind the
// same phases run and nothing is counted. After each phase the program checks that it did its
// work (the vessels made, examined, counted, saved, loaded and deleted) and exits with 1 when
// it did not, so that a count is never taken of a phase that did nothing.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "census/Census.h"

namespace {

// Runs one phase with callgrind collecting, then dumps its counts under the phase's name.
template <typename Phase>
bool Counted(const char* name, const Phase& phase) {
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    const bool done = phase();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name);
    if (!done) std::fprintf(stderr, "halvorn-phases: the %s phase did not do its work\n", name);
    return done;
}

constexpr double kScanStep = 0.3;  // s: longer than the scan period, so every post-step scans

}  // namespace

int main(int argc, char** argv) {
    const int n = argc == 2 ? std::atoi(argv[1]) : 0;
    if (n < 1) {
        std::fprintf(stderr, "usage: halvorn-phases N   (N >= 1 crew vessels)\n");
        return 2;
    }
    std::unique_ptr<hostsim::World> world = bench::NewWorld();
    if (!world) return 1;
    hostsim::World& w = *world;
    const std::size_t all = static_cast<std::size_t>(n) + 1;
    const std::string ship = bench::ShipName(0);

    const auto create = [&] {
        if (w.Create(ship, "Halvorn") == nullptr) return false;
        for (int i = 0; i < n; ++i) {
            if (!bench::CreateCrew(w, i)) return false;
        }
        return w.VesselCount() == all;
    };
    if (!Counted("create", create)) return 1;

    const auto step = [&] {
        const double before = w.SimTime();
        w.Steps(10, 0.02);
        return w.SimTime() > before;
    };
    if (!Counted("step", step)) return 1;

    w.Step(kScanStep);  // the ship's scan period has passed: each post-step below scans
    VESSEL* iface = w.Interface(ship);
    if (iface == nullptr || iface->Version() < 1) return 1;
    auto* callbacks = static_cast<VESSEL2*>(iface);
    const auto scan = [&] {
        w.ClearCalls();
        for (int i = 0; i < 10; ++i) callbacks->clbkPostStep(w.SimTime(), kScanStep, w.Mjd());
        // The identity point is read once per crew vessel examined.
        return w.CallCount("GetAttachmentParams") == 10 * static_cast<std::size_t>(n);
    };
    if (!Counted("scan", scan)) return 1;

    const auto takeCensus = [&] {
        std::size_t outside = 0;
        for (const census::Entry& e : census::Take(w))
            outside += e.place == census::Place::kOutside;
        return outside == static_cast<std::size_t>(n);
    };
    if (!Counted("census", takeCensus)) return 1;

    const auto save = [&] { return w.SaveScenario("Scenarios/Phases.scn"); };
    if (!Counted("save", save)) return 1;

    const auto reload = [&] {
        w.Clear();
        return w.VesselCount() == 0 &&
               w.LoadScenario("Scenarios/Phases.scn") == static_cast<int>(all) &&
               w.VesselCount() == all;
    };
    if (!Counted("reload", reload)) return 1;

    // The first vessel of the host's list each time: the ship, then the crew vessels.
    const auto deleteAll = [&] {
        for (std::size_t left = all; left > 0; --left) {
            if (w.VesselCount() != left || !w.Delete(w.VesselAt(0))) return false;
        }
        return w.VesselCount() == 0;
    };
    return Counted("delete", deleteAll) ? 0 : 1;
}
