#!/bin/sh
# Coverage-guided fuzzing: builds the fuzz targets of fuzz/ with clang and libFuzzer
# (-fsanitize=fuzzer,address,undefined; the fuzz preset) in a build folder of their own, then
# runs every target for the given time, each starting from its seed corpus. Installs what it
# needs first. Exits non-zero when the build fails or any target finds a crash, a sanitizer
# report or a broken invariant; the input that did it is kept in the target's folder.
#
#   scripts/run-fuzz.sh [SECONDS] [TARGET ...]    default: 60 s for every target
#
# The targets are those the build lists (fuzz/CMakeLists.txt, the one list). Each target knows
# its longest input and sets -max_len and -len_control=0 itself.
#
# A target runs in rounds of at most HALVORN_FUZZ_ROUND seconds (default 300), each a fresh
# process that goes on with the corpus the rounds before it grew. The targets load the module
# libraries anew with every fresh World, and AddressSanitizer keeps its record of every global
# of every library it has seen loaded for the rest of the process (about 10 KB per World): a
# process of an hour would end in a spurious out-of-memory, a round of five minutes does not.
#
# Environment: HALVORN_FUZZ_BUILD_DIR (default <checkout>/build/fuzz) holds the build and, in
# findings/<target>/, the corpus each run grows and what it found; HALVORN_JOBS sets the build
# parallelism; HALVORN_FUZZ_JOBS runs that many targets at a time (default 1).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"

seconds=${1:-60}
[ $# -gt 0 ] && shift
round=${HALVORN_FUZZ_ROUND:-300}
for n in "$seconds" "$round"; do
    case $n in
        '' | *[!0-9]* | 0) echo "run-fuzz: times must be whole numbers of seconds, not \"$n\"" >&2; exit 2 ;;
    esac
done

build=${HALVORN_FUZZ_BUILD_DIR:-"$here/build/fuzz"}
jobs=${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
parallel=${HALVORN_FUZZ_JOBS:-1}

echo "=== fuzz: configure (fuzz preset) in $build ==="
cmake --preset fuzz -S "$here" -B "$build" >/dev/null
all=$(cat "$build/fuzz/targets.txt")

targets=""
for name in $all; do
    if [ $# -eq 0 ]; then
        targets="$targets $name"
    else
        for wanted in "$@"; do
            [ "$wanted" = "$name" ] && targets="$targets $name"
        done
    fi
done
if [ -z "$targets" ]; then
    echo "run-fuzz: no such target: $* (the targets: $(echo $all))" >&2
    exit 2
fi

echo "=== fuzz: build$targets ==="
# shellcheck disable=SC2086 # the names are meant to split into words
cmake --build "$build" -j "$jobs" --target $targets

# One target: its corpus grows in findings/<target>/corpus (seeded from the repository's), and
# a crash is written to findings/<target>/ with the log beside it.
run_one() {
    name=$1
    out="$build/findings/$name"
    mkdir -p "$out/corpus"
    cp "$here/fuzz/corpus/$name/"* "$out/corpus/"
    echo "=== fuzz: $name for $seconds s ==="
    : >"$out/log"
    left=$seconds
    while [ "$left" -gt 0 ]; do
        now=$left
        [ "$now" -gt "$round" ] && now=$round
        if ! "$build/bin/$name" -max_total_time="$now" -timeout=30 -rss_limit_mb=4096 \
            -print_final_stats=1 -dict="$here/fuzz/dict/$name.dict" -artifact_prefix="$out/" \
            "$out/corpus" >>"$out/log" 2>&1; then
            tail -n 60 "$out/log" >&2
            echo "=== fuzz: $name FAILED (log and input in $out) ===" >&2
            return 1
        fi
        left=$((left - now))
    done
    grep -E '^(stat::|fuzz coverage:|Done )' "$out/log" | sed "s/^/$name: /" || true
    echo "=== fuzz: $name passed ==="
}

status=0
running=0
pids=""
for name in $targets; do
    run_one "$name" &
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
