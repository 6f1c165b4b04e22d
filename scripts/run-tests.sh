#!/bin/sh
# Builds and runs every test of Halvorn, first in the default build, then in the sanitizer
# build (AddressSanitizer and UndefinedBehaviorSanitizer). Installs what it needs first.
# Exits non-zero when anything fails to build or any test fails.
#
#   scripts/run-tests.sh              both presets
#   scripts/run-tests.sh default      one preset (default or asan)
#
# Environment: HALVORN_BUILD_DIR (default <checkout>/build) holds one folder per preset;
# HALVORN_JOBS sets the parallelism (default: the number of processors).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"

build_dir=${HALVORN_BUILD_DIR:-"$here/build"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
presets=${*:-"default asan"}

status=0
for preset in $presets; do
    echo "=== $preset: configure, build, test ==="
    dir="$build_dir/$preset"
    if cmake --preset "$preset" -S "$here" -B "$dir" &&
        cmake --build "$dir" -j "$jobs" &&
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900; then
        echo "=== $preset: passed ==="
    else
        echo "=== $preset: FAILED ===" >&2
        status=1
    fi
done
exit $status
