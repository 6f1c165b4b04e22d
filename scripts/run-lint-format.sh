#!/bin/sh
# The format check: every C++ file of the repository (those git tracks) must be as clang-format
# writes it with the repository's .clang-format. Prints each difference and exits non-zero when
# there is one; `clang-format -i FILE` fixes a file. Installs what it needs first.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"
cd "$here"
files=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086 # the names are meant to split into words
clang-format --dry-run -Werror $files
echo "format: $(echo "$files" | wc -l) files as clang-format writes them"
