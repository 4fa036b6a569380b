#!/bin/bash
# Checks that every C++ source under the given root follows the house format: the
# repository's .clang-format, or the one given as the second argument. Prints each file
# that differs and fails if there is one. Build trees and test fixtures (sample data, not
# our code) are not looked at.
#   bash cmake/check_format.sh <root> [<.clang-format>]
set -u
root=$1
style=${2:-$root/.clang-format}
cd "$root" || exit 2
list=$(find . \( -path './.*' -o -name 'build*' -o -path ./tests/fixtures \) -prune -o \
           \( -name '*.cpp' -o -name '*.h' \) -type f -print)
count=$(printf '%s\n' "$list" | grep -c .)
# clang-format names each place that differs as "<file>:<line>:<column>: error: ...".
bad=$(printf '%s\n' "$list" | xargs -r -n 40 -P 4 clang-format --style="file:$style" --dry-run --Werror 2>&1 \
      | sed -n 's|^\./\([^:]*\):[0-9]*:[0-9]*: error:.*|\1|p' | sort -u)
for f in $bad; do
    echo "not in the house format: $f (clang-format -i $f)"
done
nbad=$(printf '%s' "$bad" | grep -c .)
echo "$count files checked, $nbad not in the house format"
[ "$nbad" -eq 0 ]
