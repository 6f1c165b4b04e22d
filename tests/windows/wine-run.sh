#!/bin/sh
# Runs one Windows program of the cross-build under Wine, headless and quiet: the emulator
# CTest puts in front of every test of the windows build, usable by hand as well:
#   tests/windows/wine-run.sh build/windows/bin/SomeTest.exe [ARGS...]
# WINEPREFIX defaults to a prefix inside the build tree (next to bin/ of the program), made
# on first use under a lock so that parallel tests do not race to create it.
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

if [ -z "${WINEPREFIX:-}" ]; then
    program_dir=$(cd "$(dirname "$1")" && pwd)
    WINEPREFIX="$(dirname "$program_dir")/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs, no crash dialog: a console test never waits on a window.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
unset DISPLAY WAYLAND_DISPLAY
export WINEARCH="${WINEARCH:-win32}"

WINE="${WINE:-wine}"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wineboot --init >/dev/null 2>&1 || true
            wineserver --wait >/dev/null 2>&1 || true
            # Crashes end the program with a message instead of opening the debugger dialog.
            "$WINE" reg add "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" \
                /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1 || true
            "$WINE" reg add "HKEY_CURRENT_USER\\Software\\Wine\\WineDbg" \
                /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
            wineserver --wait >/dev/null 2>&1 || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# Wine's helper processes (services.exe, ...) start with the first program of a server session
# and keep that program's output open for as long as they live. Started here, when they are not
# running yet, by a program whose output goes nowhere, so that whoever reads a test's output
# (CTest) sees it end when the test ends.
"$WINE" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

exec "$WINE" "$@"
