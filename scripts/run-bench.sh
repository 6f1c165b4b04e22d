#!/bin/sh
# Builds the fleet-scale benchmarks in Release, in a build folder of their own, runs them and
# prints each ratio (scan / bare host look-ups, 10,000 / 1,000 vessels for
# the scan, the host step and creation, and the real-time factor of 10 ships and 1,000 crew
# vessels). Each group of benchmarks that a ratio compares runs in a process of its own, so
# that no group inherits the heap that earlier fleets of 10,000 vessels left behind (their
# freed memory scatters a new fleet's records, and at 10,000 vessels that shows). Each
# benchmark runs fifteen short times (0.2 s each), the runs of a group interleaved in random
# order, and the ratios take the medians: on a shared machine the speed of the processor and
# the room other programs leave in its caches change from minute to minute, and many short
# interleaved runs let both figures of a ratio see the same changes. Installs what it needs
# first. Arguments go to the benchmark program after these defaults, for example
#
#   scripts/run-bench.sh --benchmark_repetitions=5
#
# Environment: HALVORN_BENCH_DIR (default <checkout>/build/bench) is the build folder;
# HALVORN_JOBS sets the build's parallelism (default: the number of processors).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"

dir=${HALVORN_BENCH_DIR:-"$here/build/bench"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF
cmake --build "$dir" -j "$jobs" --target halvorn-bench
status=0
for group in 'BM_(BoardingScan|HostLookups)/' 'BM_HostStep/' 'BM_HostCreate/' 'BM_RealTime'; do
    "$dir/bin/halvorn-bench" --benchmark_filter="$group" --benchmark_repetitions=15 \
        --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@" || status=1
done
exit $status
