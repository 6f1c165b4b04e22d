// halvorn-sim-phases N: one Halvorn and N crew vessels through every phase of a big world, run as
// halvorn-sim runs a script: each phase is a script of commands, one command for each vessel
// where a phase acts on each, carried out by the tool's session (hsim::Session::Run, which looks
// at the world after every command as an interactive session or a script does). Each phase is
// bracketed for callgrind, as halvorn-phases brackets the host's (bench/PhaseCounts.cpp):
//
//   valgrind --tool=callgrind --collect-atstart=no bin/halvorn-sim-phases 1000
//
// writes one dump per phase (its description "Client Request: PHASE"). The phases: create
// (`create` for the ship and for each crew vessel), step (`step 10`), census (`census`), save
// (`save`), reload (`clear`, then `load` of the saved scenario) and delete (`delete` for each
// crew vessel in the host's order, the ship staying first in the list, then the ship). The
// scripts are written before their phase is counted. After each phase the program checks that
// it did its work and exits with 1 when it did not.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/BenchWorld.h"
#include "tools/Script.h"

namespace {

// Runs one phase's script through the session with callgrind collecting, then dumps its counts
// under the phase's name. The printed lines go to `printed`.
bool Counted(const char* name, hsim::Session& session, const std::string& script,
             std::string& printed) {
    std::istringstream in(script);
    hsim::StreamSource source(in);
    std::ostringstream out;
    std::streambuf* const before = std::cout.rdbuf(out.rdbuf());
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    const int status = session.Run(source, name);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name);
    std::cout.rdbuf(before);
    printed = out.str();
    if (status != hsim::kStatusOk) {
        std::fprintf(stderr, "halvorn-sim-phases: the %s phase failed (status %d)\n", name, status);
        return false;
    }
    return true;
}

bool Done(const char* name, bool done) {
    if (!done) std::fprintf(stderr, "halvorn-sim-phases: the %s phase did not do its work\n", name);
    return done;
}

std::size_t LinesWith(const std::string& text, const char* what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc == 2 ? std::atoi(argv[1]) : 0;
    if (n < 1) {
        std::fprintf(stderr, "usage: halvorn-sim-phases N   (N >= 1 crew vessels)\n");
        return 2;
    }
    std::unique_ptr<hostsim::World> world = bench::NewWorld();
    if (!world) return 1;
    hostsim::World& w = *world;
    hsim::Session session(w);
    const std::size_t all = static_cast<std::size_t>(n) + 1;
    const std::string ship = bench::ShipName(0);
    std::string printed;

    // Crew vessels as the benchmarks place them: well clear of every airlock.
    std::string create = "create " + ship + " Halvorn 0 0 0\n";
    for (int i = 0; i < n; ++i) {
        create += "create " + bench::CrewName(i) + " UMmu " + std::to_string((i % 100) * 3) +
                  " 9000 " + std::to_string((i / 100) * 3) + "\n";
    }
    if (!Counted("create", session, create, printed) || !Done("create", w.VesselCount() == all))
        return 1;

    const double before = w.SimTime();
    if (!Counted("step", session, "step 10\n", printed) || !Done("step", w.SimTime() > before))
        return 1;

    if (!Counted("census", session, "census\n", printed) ||
        !Done("census", LinesWith(printed, " outside ") == static_cast<std::size_t>(n)))
        return 1;

    if (!Counted("save", session, "save Scenarios/Phases.scn\n", printed) ||
        !Done("save", w.FileExists("Scenarios/Phases.scn")))
        return 1;

    if (!Counted("reload", session, "clear\nload Scenarios/Phases.scn\n", printed) ||
        !Done("reload", w.VesselCount() == all))
        return 1;

    // The crew vessels first, in the host's order, so that the ship stays ahead of every hole
    // their deletion leaves in the host's list; then the ship.
    std::string remove;
    for (int i = 0; i < n; ++i) remove += "delete " + bench::CrewName(i) + "\n";
    remove += "delete " + ship + "\n";
    if (!Counted("delete", session, remove, printed) || !Done("delete", w.VesselCount() == 0))
        return 1;
    return 0;
}
