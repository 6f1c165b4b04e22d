#!/bin/sh
# The main job: builds halvorn-sim (default preset) and runs its demo, a narrated tour of the
# crew system on the stand-in host. Installs only what that needs first (setup-deps.sh --demo:
# no clang, browser or tmux; scripts/run-tests.sh installs the rest). The build's root folder is
# laid out afresh each time, so the demo starts from the checkout's root/ whatever was done to
# the old one (the demo itself works on a temporary copy). The build's output goes to a log
# file, so that the demo, and the next step after it, stay on the screen.
#
# Environment: HALVORN_BUILD_DIR (default <checkout>/build), HALVORN_JOBS (default: nproc).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh" --demo

build_dir=${HALVORN_BUILD_DIR:-"$here/build"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
dir="$build_dir/default"
log="$build_dir/run-demo.log"
mkdir -p "$build_dir"

echo "run-demo: building halvorn-sim in $dir (log: $log)"
if ! {
    cmake --preset default -S "$here" -B "$dir" &&
        rm -rf "$dir/root" &&
        cmake --build "$dir" -j "$jobs" --target halvorn-sim
} >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "run-demo: the build failed; the whole log is $log" >&2
    exit 1
fi

status=0
"$dir/bin/halvorn-sim" demo || status=$?

cat <<NEXT

Next: the live crew console, one Halvorn or two docked ships (section "The live console" of
README.md):
  $dir/bin/halvorn-sim live
  $dir/bin/halvorn-sim live "Scenarios/Halvorn crew demo.scn"
or a first script of your own (section "A first script"), and scripts/run-tests.sh for the tests.
NEXT
exit $status
