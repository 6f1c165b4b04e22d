#!/usr/bin/env bash
# The 32-bit Windows build and its tests: installs what it needs (Debian packages), configures
# and builds the `windows` preset with the MinGW-w64 i686 cross compiler, then runs the whole
# test suite and the halvorn-sim demo under Wine, headless.
#
#   scripts/run-windows-tests.sh            build in build/windows (the preset's folder)
#   HALVORN_WINDOWS_BUILD_DIR=DIR scripts/run-windows-tests.sh
#
# The Wine prefix lives in the build folder (DIR/wineprefix), so nothing outside it changes.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${HALVORN_WINDOWS_BUILD_DIR:-$source_dir/build/windows}
jobs=${HALVORN_JOBS:-$(nproc)}

log() { printf '== %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_packages() {
    local needed=()
    local pkg
    for pkg in g++-mingw-w64-i686 wine wine32:i386 googletest libcli11-dev cmake ninja-build; do
        installed "$pkg" || needed+=("$pkg")
    done
    if [ "${#needed[@]}" -eq 0 ]; then
        log "packages present"
        return
    fi
    log "installing ${needed[*]}"
    local start=$SECONDS
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${needed[@]}"
    log "packages installed in $((SECONDS - start)) s"
}

install_packages

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

log "configuring $build_dir"
cmake --preset windows -B "$build_dir"
log "building"
start=$SECONDS
cmake --build "$build_dir" -j "$jobs"
log "built in $((SECONDS - start)) s"

# The prefix made once (the runner does that on first use), then one Wine server for the whole
# run, started here and stopped on the way out, instead of one per test program. Its helper
# processes (services.exe, ...) start with the first program: one whose output goes nowhere,
# since they keep that program's output open as long as they live and CTest would wait on it.
mkdir -p "$build_dir"
"$source_dir/tests/windows/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p >/dev/null 2>&1 || true
"$source_dir/tests/windows/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

demo="$build_dir/bin/halvorn-sim.exe"
if [ -f "$demo" ]; then
    log "running halvorn-sim demo under Wine"
    "$source_dir/tests/windows/wine-run.sh" "$demo" demo </dev/null
else
    log "no halvorn-sim.exe in this build: demo skipped"
fi

# The test suite last, so that its summary closes the output.
log "running the tests under Wine"
ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -j "$jobs" </dev/null
