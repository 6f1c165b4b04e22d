#!/bin/sh
# Coverage-guided fuzzing: builds the fuzz targets of fuzz/ with clang and libFuzzer
# (-fsanitize=fuzzer,address,undefined) in a build folder of their own, then runs every target
# for the given time, one after another, each starting from its seed corpus. Installs what it
# needs first. Exits non-zero when the build fails or any target finds a crash, a sanitizer
# report or a broken invariant; the input that did it is kept in the target's folder.
#
#   scripts/run-fuzz.sh [SECONDS] [TARGET ...]    default: 60 s for every target
#
# Environment: HALVORN_FUZZ_BUILD_DIR (default <checkout>/build/fuzz) holds the build and, in
# findings/<target>/, the corpus each run grows and what it found; HALVORN_JOBS sets the build
# parallelism; HALVORN_FUZZ_JOBS runs that many targets at a time (default 1).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"

seconds=${1:-60}
[ $# -gt 0 ] && shift
case $seconds in
    '' | *[!0-9]*) echo "run-fuzz: SECONDS must be a whole number, not \"$seconds\"" >&2; exit 2 ;;
esac

# Target and the longest input it takes (kMaxLength in its source).
all="ScenarioFuzz:8192 EnrolmentFuzz:4096 HandoverFuzz:1024 ProfileFuzz:6000
VersionFileFuzz:256 AttachmentFuzz:512 CommandFuzz:8192"

build=${HALVORN_FUZZ_BUILD_DIR:-"$here/build/fuzz"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
parallel=${HALVORN_FUZZ_JOBS:-1}

targets=""
for entry in $all; do
    name=${entry%%:*}
    if [ $# -eq 0 ]; then
        targets="$targets $entry"
    else
        for wanted in "$@"; do
            [ "$wanted" = "$name" ] && targets="$targets $entry"
        done
    fi
done
if [ -z "$targets" ]; then
    echo "run-fuzz: no such target: $*" >&2
    exit 2
fi

echo "=== fuzz: configure and build (clang, libFuzzer) in $build ==="
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALVORN_LIBFUZZER=ON -DHALVORN_TESTS=OFF
# shellcheck disable=SC2086 # the names are meant to split into words
cmake --build "$build" -j "$jobs" --target $(for e in $targets; do printf '%s ' "${e%%:*}"; done)

# One target: its corpus grows in findings/<target>/corpus (seeded from the repository's), and
# a crash is written to findings/<target>/ with the log beside it.
run_one() {
    name=${1%%:*}
    max=${1##*:}
    out="$build/findings/$name"
    mkdir -p "$out/corpus"
    cp "$here/fuzz/corpus/$name/"* "$out/corpus/"
    echo "=== fuzz: $name for $seconds s ==="
    if "$build/bin/$name" -max_total_time="$seconds" -max_len="$max" -timeout=30 \
        -rss_limit_mb=4096 -print_final_stats=1 -dict="$here/fuzz/dict/$name.dict" \
        -artifact_prefix="$out/" "$out/corpus" >"$out/log" 2>&1; then
        grep -E '^(stat::|fuzz coverage:|Done )' "$out/log" | sed "s/^/$name: /" || true
        echo "=== fuzz: $name passed ==="
        return 0
    fi
    tail -n 60 "$out/log" >&2
    echo "=== fuzz: $name FAILED (log and input in $out) ===" >&2
    return 1
}

status=0
running=0
pids=""
for entry in $targets; do
    run_one "$entry" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        for pid in $pids; do wait "$pid" || status=1; done
        pids=""
        running=0
    fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status
