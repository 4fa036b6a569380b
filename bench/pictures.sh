#!/usr/bin/env bash
# What a picture command costs through the real lecture stage: kronrun (virtual clock,
# real stage) runs a script of N picture commands (default 80) over a background on an
# offscreen screen (default 2560 x 1440, scale 3), and the same script with the background
# only. The commands have no transition, so no transition frames are counted: the
# difference in CPU time divided by N is the cost of one command. Goals at 2560 x 1440: at
# most 20 ms of CPU a command, peak memory (maximum resident set) at most 150 MiB.
#   bash bench/pictures.sh [width height [commands]]
set -euo pipefail
cd "$(dirname "$0")/.."
W=${1:-2560} H=${2:-1440} N=${3:-80}
BIN="${BUILD_DIR:-build}/bin/kronrun"
[ -x "$BIN" ] || { echo "build kronrun first (bash scripts/build.sh kronrun)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/course"
printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
  "$W" "$H" > "$tmp/screen.json"
# The demo's pictures, each slot in turn, each command at another place and size.
pics=('\P1\1.pic' '\P1\2.pic' '\P1\3.pic' '\P2\plan.pic')
printf 'Phon \\P1\\phon.pic\r\n' > "$tmp/course/Base.SCR"
{
  printf 'Phon \\P1\\phon.pic\r\n'
  for i in $(seq 1 "$N"); do
    printf 'Pic%d %s,,%d,%d,0,0\r\n' $(( (i - 1) % 9 + 1 )) "${pics[$(( i % 4 ))]}" $(( (i * 37) % 300 )) $(( (i * 53) % 200 ))
  done
} > "$tmp/course/Bench.SCR"
run() { # script -> "user+system seconds, peak KiB"
  rm -rf "$tmp/work" && mkdir -p "$tmp/work/USERS"
  QT_QPA_PLATFORM="offscreen:configfile=$tmp/screen.json" /usr/bin/time -f '%U %S %M' -o "$tmp/time" \
    "$BIN" --content "$tmp/course" --extra "$(pwd)/demo/course" --work "$tmp/work" --script "\\$1" \
    --real-stage --do screen --limit 600000 > "$tmp/$1.log" 2>&1 || { echo "kronrun failed on $1:"; tail -5 "$tmp/$1.log"; exit 1; }
  awk '{printf "%.3f %d\n", $1 + $2, $3}' "$tmp/time"
}
read -r base_cpu _ < <(run Base)
read -r cpu peak < <(run Bench)
shown=$(grep -c '^stage ShowPicture([1-9],' "$tmp/Bench.log" || true)
awk -v c="$cpu" -v b="$base_cpu" -v n="$N" -v p="$peak" -v w="$W" -v h="$H" -v s="$shown" 'BEGIN {
  printf "%d picture commands (%d shown) at %d x %d through the real stage: %.1f ms of CPU a command besides start-up (goal: at most 20 ms); peak memory %d MiB (goal: at most 150 MiB)\n",
    n, s, w, h, (c - b) * 1000 / n, p / 1024 }'
