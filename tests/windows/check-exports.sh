#!/bin/sh
# Checks that a module library is what the simulator loads: a 32-bit PE DLL whose export table
# holds exactly the module entry points, under their plain C names (no C++ mangling, no
# stdcall @N suffix), and that needs none of the MinGW runtime DLLs.
#   check-exports.sh OBJDUMP LIBRARY.dll NAME...
set -eu

if [ "$#" -lt 3 ]; then
    echo "usage: $0 OBJDUMP LIBRARY.dll EXPORT..." >&2
    exit 2
fi
objdump=$1
library=$2
shift 2

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

headers=$("$objdump" -p "$library") || { echo "FAIL: $objdump cannot read $library" >&2; exit 1; }

format=$("$objdump" -f "$library" | sed -n 's/.*file format \([^ ]*\).*/\1/p')
[ "$format" = "pei-i386" ] || fail "file format is '$format', not pei-i386"
printf '%s\n' "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "optional header is not PE32 (magic 010b)"
printf '%s\n' "$headers" | grep -q '^[[:space:]]*DLL$' || fail "characteristics do not mark a DLL"

# The names of the export name table, one per line, sorted.
actual=$(printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' |
    LC_ALL=C sort)
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    fail "exports differ from the module entry points"
    echo "expected:" >&2
    printf '  %s\n' $expected >&2
    echo "actual:" >&2
    printf '  %s\n' $actual >&2
fi

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
for dll in $imports; do
    case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
    libstdc++*|libgcc*|libwinpthread*) fail "imports the MinGW runtime library $dll" ;;
    esac
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "$library: PE32 DLL, exports: $(printf '%s ' $actual)imports: $(printf '%s ' $imports)"
