#!/bin/sh
# Installs what building and testing Halvorn needs on a Debian machine: the compiler, CMake,
# Ninja, GoogleTest/GoogleMock, Google Benchmark, CLI11, clang with its runtime libraries
# (libFuzzer and the sanitizers, in libclang-rt-dev: the distribution's default clang, whichever
# version that is) for the fuzz targets, clang-format, clang-tidy and cppcheck for the format
# check and the lint, the line editor and ncurses of halvorn-sim's prompt and live session, and
# what the picture and session tests use (xmllint, python3, headless Chromium, tmux). Works as
# root or through sudo.
# Packages already installed are left alone; with --force (or when anything is missing) the
# package lists are updated first. With --demo only what configuring the default build and
# building and running halvorn-sim need (scripts/run-demo.sh): no clang, lint, browser or tmux.
#
#   scripts/setup-deps.sh [--force] [--demo] [PACKAGE ...]   also installs the packages named
set -eu

PACKAGES="build-essential g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
libcli11-dev clang libclang-rt-dev clang-format clang-tidy cppcheck libedit-dev libncurses-dev
libxml2-utils python3 chromium tmux"
# The default preset configures the tests and benchmarks too, so it needs their libraries and
# python3 (the picture tests are registered at configure time).
DEMO_PACKAGES="build-essential g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
libcli11-dev libedit-dev libncurses-dev python3"

force=0
while [ $# -gt 0 ]; do
    case "$1" in
    --force) force=1 ;;
    --demo) PACKAGES=$DEMO_PACKAGES ;;
    *) break ;;
    esac
    shift
done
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
