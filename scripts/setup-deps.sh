#!/bin/sh
# Installs what building and testing Halvorn needs on a Debian machine: the compiler, CMake,
# Ninja, GoogleTest/GoogleMock, Google Benchmark, CLI11, clang with its runtime libraries
# (libFuzzer and the sanitizers, in libclang-rt-dev: the distribution's default clang, whichever
# version that is) for the fuzz targets, clang-format, clang-tidy and cppcheck for the format
# check and the lint, the line editor and ncurses of halvorn-sim's prompt and live session, and
# what the picture and session tests use (xmllint, python3, headless Chromium, tmux). Works as
# root or through sudo.
# Packages already installed are left alone; with --force (or when anything is missing) the
# package lists are updated first.
#
#   scripts/setup-deps.sh [--force] [PACKAGE ...]   also installs the packages named
set -eu

PACKAGES="build-essential g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
libcli11-dev clang libclang-rt-dev clang-format clang-tidy cppcheck libedit-dev libncurses-dev
libxml2-utils python3 chromium tmux"

force=0
if [ "${1:-}" = "--force" ]; then
    force=1
    shift
fi
PACKAGES="$PACKAGES $*"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$force" -eq 0 ] && [ -z "$missing" ]; then
    echo "setup-deps: every package is installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "setup-deps: run as root or install sudo; missing:$missing" >&2
    exit 1
fi

[ "$force" -eq 1 ] && missing="$PACKAGES"
echo "setup-deps: installing$(echo " $missing" | tr '\n' ' ')"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086 # the list is meant to split into words
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
