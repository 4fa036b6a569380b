#!/bin/bash
# Shows that the compiler keeps a folder's state read-only outside its owner. Each source of
# the fixture folder is compiled as a source of the folder it sits in (the build defines
# KRON_FOLDER_<FOLDER> for a folder's sources, which its writable_state.h asks for): every
# planted_*.cpp, a write from another folder, must not compile, and every allowed_*.cpp
# must, so the failures are the writes' and not the flags'. Prints each planted write with
# the compiler's first error.
#   bash cmake/check_const_state.sh <fixture folder> <compiler> <compile flags...>
set -u
fixtures=$1
compiler=$2
shift 2
planted=0
compiled=0
allowed=0
refused=0
for src in $(cd "$fixtures" && find . -name '*.cpp' | sed 's|^\./||' | sort); do
    folder=$(dirname "$src")
    define=KRON_FOLDER_$(echo "$folder" | tr 'a-z/' 'A-Z_')
    out=$("$compiler" "$@" -D"$define" -fsyntax-only "$fixtures/$src" 2>&1)
    status=$?
    first=$(printf '%s\n' "$out" | grep -m1 -E 'error' | sed 's|^.*error: *||')
    case $(basename "$src") in
    planted_*)
        planted=$((planted + 1))
        if [ $status -eq 0 ]; then
            compiled=$((compiled + 1))
            echo "$src compiles: a write from $folder/ is not refused"
        else
            echo "$src (in $folder/) does not compile: $first"
        fi ;;
    allowed_*)
        allowed=$((allowed + 1))
        if [ $status -ne 0 ]; then
            refused=$((refused + 1))
            echo "$src (in $folder/) should compile: $first"
        fi ;;
    esac
done
echo "$planted planted writes, $compiled compile; $allowed allowed sources, $refused refused"
[ "$planted" -gt 0 ] && [ "$compiled" -eq 0 ] && [ "$refused" -eq 0 ]
