#!/bin/sh
# Static checks of the module's folders (module, vessel, crew, crew_movement, host): clang-tidy
# with the project's .clang-tidy, on the compile commands of the lint preset (clang, so that
# every flag is one clang-tidy knows), and cppcheck. Exits non-zero on any finding. Installs
# what it needs first.
#
# Environment: HALVORN_LINT_DIR (default <checkout>/build/lint) is the lint preset's folder.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"
dir=${HALVORN_LINT_DIR:-"$here/build/lint"}
folders="module vessel crew crew_movement host"

cmake --preset lint -S "$here" -B "$dir" >/dev/null

cd "$here"
status=0
# One clang-tidy per file, HALVORN_JOBS at a time (default: the number of processors).
for folder in $folders; do ls "$folder"/*.cpp; done |
    xargs -P "${HALVORN_JOBS:-$(nproc 2>/dev/null || echo 2)}" -n 1 clang-tidy -p "$dir" --quiet ||
    status=1
# shellcheck disable=SC2086 # the folders are meant to split into words
cppcheck --quiet --error-exitcode=1 --std=c++17 --enable=warning,performance,portability \
    -I "$here" $folders || status=1
if [ "$status" -eq 0 ]; then echo "lint: no findings in $folders"; fi
exit $status
