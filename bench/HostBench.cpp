// The stand-in host's own costs: a step and vessel creation, by the number of vessels.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"

namespace bench {
namespace {

// N crew vessels drifting and turning: each iteration is one host step of 0.02 s (pre-step
// callbacks, the motion, post-step callbacks).
void BM_HostStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    hostsim::World* world = Fleet(0, n);
    if (world == nullptr) {
        state.SkipWithError("no fleet");
        return;
    }
    for (auto _ : state) world->Step(0.02);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each iteration creates N crew vessels, one after the other, in a fresh world (made and torn
// down outside the timing).
void BM_HostCreate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DropFleet();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<hostsim::World> world = NewWorld();
        if (!world) {
            state.SkipWithError("no world");
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            if (!CreateCrew(*world, i)) {
                state.SkipWithError("a creation was refused");
                break;
            }
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostCreate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
