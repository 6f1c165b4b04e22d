#!/bin/sh
# Static checks of the module's folders: clang-tidy (the project's .clang-tidy) and cppcheck.
# Exits non-zero on any finding. Uses its own build folder for the compile commands. Installs
# what it needs first (the build's packages, clang-tidy and cppcheck).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh" clang-tidy cppcheck
dir=${HALVORN_LINT_DIR:-"$here/build/lint"}
folders="module vessel crew crew_movement host"

cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DHALVORN_TESTS=OFF \
    >/dev/null
# clang does not know two of g++'s flags; drop them for the analysis only.
sed -i -e 's/ -fno-gnu-unique//g' -e 's/-Wshadow=local/-Wshadow/g' "$dir/compile_commands.json"

cd "$here"
status=0
for folder in $folders; do
    for file in "$folder"/*.cpp; do
        clang-tidy -p "$dir" --quiet "$file" || status=1
    done
done
cppcheck --quiet --error-exitcode=1 --std=c++17 --enable=warning,performance,portability \
    -I "$here" $folders || status=1
exit $status
