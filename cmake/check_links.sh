#!/usr/bin/env bash
# Fails when the code of one floor uses a symbol that only a higher floor defines (the
# floors are those of cmake/floors.txt, which the includes follow too): every object file
# of the build is read, each strong definition is placed in its folder, and every
# undefined symbol is looked up. Weak definitions (inline functions, templates, vtables
# emitted where they are used) belong to no floor and are left out; so are symbols from
# outside (Qt, the C library).
#   bash cmake/check_links.sh <build folder> [floors file]
set -euo pipefail
build=$(cd "$1" && pwd)
floors=${2:-$(dirname "$0")/floors.txt}
# The objects the build makes now: in a Ninja build its own list, so that objects left
# behind by a source that moved or went away are not read; elsewhere every object found.
if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
    objects=$(ninja -C "$build" -t targets all | sed -n 's|^\(.*/CMakeFiles/.*\.o\): .*|\1|p' |
              grep -v -e '^tests/' -e '^bench/' | sed "s|^|$build/|" |
              while read -r o; do [ -f "$o" ] && echo "$o"; done | sort || true)
else
    objects=$(find "$build" \( -path "$build/tests" -o -path "$build/bench" \) -prune -o \
                   -path '*/CMakeFiles/*' -name '*.o' -print | sort)
fi
[ -n "$objects" ] || { echo "no object files under $build"; exit 1; }
# shellcheck disable=SC2086
echo "$objects" | xargs nm -A 2>/dev/null | awk -v build="$build/" -v floors="$floors" '
BEGIN {
    while ((getline line < floors) > 0) {
        if (line !~ /^[0-9]+ /) continue
        n = split(line, w, /[ \t]+/)
        for (i = 2; i <= n; i++) if (w[i] != "") floor_of[w[i]] = w[1]
    }
}
# The folder an object was built for: the path in the build before its CMakeFiles.
function folder(path,   p) {
    p = substr(path, length(build) + 1)
    sub(/\/?CMakeFiles\/.*/, "", p)
    return p
}
# The floor of a folder: its own line, or the longest listed folder above it.
function floor(f,   p) {
    for (p = f; p != ""; ) {
        if (p in floor_of) return floor_of[p]
        if (p !~ /\//) break
        sub(/\/[^\/]*$/, "", p)
    }
    return ""
}
{
    # "<object>:<value> <type> <name>" or "<object>: <type> <name>" for undefined ones
    colon = index($0, ":")
    obj = substr($0, 1, colon - 1)
    rest = substr($0, colon + 1)
    n = split(rest, f, / +/)
    type = f[n - 1]; name = f[n]
    dir = folder(obj)
    if (dir == "") next
    if (type == "U") { uses[dir SUBSEP name] = obj; next }
    if (type ~ /^[TDBRGS]$/) defined_in[name] = dir
}
END {
    faults = 0
    for (key in uses) {
        split(key, k, SUBSEP)
        if (!(k[2] in defined_in)) continue
        from = k[1]; to = defined_in[k[2]]
        if (from == to) continue
        a = floor(from); b = floor(to)
        if (a == "" || b == "" || b + 0 <= a + 0) continue
        pair = from " (floor " a ") uses " to " (floor " b ")"
        if (!(pair in count)) example[pair] = k[2]
        count[pair]++
        faults++
    }
    for (pair in count)
        printf "%s: %d symbols, e.g. %s\n", pair, count[pair], example[pair] | "sort"
    close("sort")
    if (faults) { print "Links that run up the floors: " faults; exit 1 }
    print "Every link points down or across"
}'
