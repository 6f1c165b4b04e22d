#!/bin/sh
# The main job: builds Halvorn (default preset) and runs the halvorn-sim demo, a narrated tour
# of the crew system on the stand-in host. Installs what it needs first. The build's root folder
# is laid out afresh each time, so the demo starts from the checkout's root/ whatever was done
# to the old one (the demo itself works on a temporary copy).
#
# Environment: HALVORN_BUILD_DIR (default <checkout>/build), HALVORN_JOBS (default: nproc).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"

build_dir=${HALVORN_BUILD_DIR:-"$here/build"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
dir="$build_dir/default"

cmake --preset default -S "$here" -B "$dir"
rm -rf "$dir/root"
cmake --build "$dir" -j "$jobs" --target halvorn-sim
exec "$dir/bin/halvorn-sim" demo
