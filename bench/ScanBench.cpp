// The module's boarding scan against the host look-ups it is made of, and the real-time factor
// of a fleet.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "bench/BenchWorld.h"
#include "host/OrbiterApi.h"

namespace bench {
namespace {

constexpr double kScanStep = 0.3;  // s: longer than the scan period, so every post-step scans

// The ship's callbacks, with the host's step set so that each post-step runs a scan.
VESSEL2* ScanningShip(hostsim::World& world) {
    world.Step(kScanStep);
    VESSEL* ship = world.Interface(ShipName(0));
    if (ship == nullptr || ship->Version() < 1) return nullptr;
    return static_cast<VESSEL2*>(ship);
}

// One Halvorn and N crew vessels outside its airlock: each iteration is one post-step of the
// ship, whose boarding scan examines every crew vessel and takes none.
void BM_BoardingScan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    hostsim::World* world = Fleet(1, n);
    VESSEL2* ship = world != nullptr ? ScanningShip(*world) : nullptr;
    if (ship == nullptr) {
        state.SkipWithError("no fleet");
        return;
    }
    world->ClearCalls();
    for (auto _ : state) {
        ship->clbkPostStep(world->SimTime(), kScanStep, world->Mjd());
    }
    // The identity point is read once per crew vessel examined: a scan that looked at fewer
    // than all of them would measure something else.
    const double examined = static_cast<double>(world->CallCount("GetAttachmentParams")) /
                            static_cast<double>(state.iterations());
    if (examined != static_cast<double>(n)) state.SkipWithError("the scan skipped vessels");
    state.counters["examined"] = examined;
    state.SetItemsProcessed(state.iterations() * n);
}

// The same host look-ups as the scan makes for each crew vessel, in the same order, made
// directly, each answer read as the scan must read it (a text's first character, the
// figures): the floor under the scan's cost.
void BM_HostLookups(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    hostsim::World* world = Fleet(1, n);
    VESSEL* ship = world != nullptr ? world->Interface(ShipName(0)) : nullptr;
    if (ship == nullptr) {
        state.SkipWithError("no fleet");
        return;
    }
    const OBJHANDLE own = ship->GetHandle();
    double sum = 0.0;
    // The first character of a text the host answered, 0 for none.
    const auto first = [](const char* text) { return text != nullptr ? text[0] : '\0'; };
    for (auto _ : state) {
        const DWORD count = oapiGetVesselCount();
        for (DWORD i = 0; i < count; ++i) {
            OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
            if (h == nullptr || h == own) continue;
            VESSEL* vi = oapiGetVesselInterface(h);
            if (vi == nullptr) continue;
            sum += first(vi->GetClassName());
            const DWORD k = vi->AttachmentCount(true);
            if (k < 2) continue;
            char name[256];
            oapiGetObjectName(h, name, static_cast<int>(sizeof name));
            ATTACHMENTHANDLE point = vi->GetAttachmentHandle(true, k - 1);
            sum += first(vi->GetAttachmentId(point));
            VECTOR3 pos, dir, rot;
            vi->GetAttachmentParams(point, pos, dir, rot);
            sum += first(vi->GetName());
            VECTOR3 g0, g1, l0, l1;
            oapiGetGlobalPos(own, &g0);
            oapiGetGlobalPos(h, &g1);
            ship->Global2Local(g0, l0);
            ship->Global2Local(g1, l1);
            sum += pos.x + l1.x - l0.x + static_cast<double>(name[0]);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * n);
}

// Size by size, the scan and the look-ups on the same fleet, built once for both.
BENCHMARK(BM_BoardingScan)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostLookups)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardingScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostLookups)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardingScan)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostLookups)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Ten ships and 1,000 crew vessels: each iteration is one whole host step of 0.02 s (every
// ship scans every 0.25 s of simulated time).
void BM_RealTime(benchmark::State& state) {
    hostsim::World* world = Fleet(10, 1000);
    if (world == nullptr) {
        state.SkipWithError("no fleet");
        return;
    }
    for (auto _ : state) world->Step(0.02);
    state.counters["sim_s"] = benchmark::Counter(0.02 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RealTime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
