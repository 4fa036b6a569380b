#!/usr/bin/env bash
# What a picture command costs through the real lecture stage: kronrun (virtual clock,
# real stage) runs a script of N picture commands (default 80) over a background on an
# offscreen screen (default 2560 x 1440, scale 3), and the same script with the background
# only. The commands have no transition, so no transition frames are counted: the
# difference in CPU time divided by N is the cost of one command. Beside it, the same way,
# the plain decode, scale and draw of the same pictures at the same places
# (bench/stage/plain_picture.cpp), and the ratio of the two. Goals at 2560 x 1440: at most
# 20 ms of CPU a command and at most 2 x the plain decode, scale and draw; peak memory
# (maximum resident set) at most 150 MiB.
#   [TURNS=3] bash bench/pictures.sh [width height [commands]]
set -euo pipefail
cd "$(dirname "$0")/.."
W=${1:-2560} H=${2:-1440} N=${3:-80} TURNS=${TURNS:-3}
BIN="${BUILD_DIR:-build}/bin/kronrun"
PLAIN="${BUILD_DIR:-build}/bench/stage/plain_picture_bench"
[ -x "$BIN" ] || { echo "build kronrun first (bash scripts/build.sh kronrun)"; exit 1; }
[ -x "$PLAIN" ] || { echo "build plain_picture_bench first (bash scripts/build.sh plain_picture_bench)"; exit 1; }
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
plain() { # commands -> "user+system seconds"
  QT_QPA_PLATFORM="offscreen:configfile=$tmp/screen.json" /usr/bin/time -f '%U %S' -o "$tmp/time" \
    "$PLAIN" "$W" "$H" "$1" demo/course/P1/1.pic demo/course/P1/2.pic demo/course/P1/3.pic demo/course/P2/plan.pic \
    > /dev/null 2>&1 || { echo "plain_picture_bench failed"; exit 1; }
  awk '{printf "%.3f\n", $1 + $2}' "$tmp/time"
}
# Each side and its base in turns, so that a change in the machine's load falls on both;
# the least CPU time of $TURNS turns of each counts (a loaded machine only adds).
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
base_cpu= cpu= peak=0 plain_base= plain_cpu=
for _ in $(seq 1 "$TURNS"); do
  read -r t _ < <(run Base); base_cpu=$(least "$base_cpu" "$t")
  read -r t p < <(run Bench); cpu=$(least "$cpu" "$t"); peak=$(( p > peak ? p : peak ))
  read -r t < <(plain 0); plain_base=$(least "$plain_base" "$t")
  read -r t < <(plain "$N"); plain_cpu=$(least "$plain_cpu" "$t")
done
shown=$(grep -c '^stage ShowPicture([1-9],' "$tmp/Bench.log" || true)
awk -v c="$cpu" -v b="$base_cpu" -v n="$N" -v p="$peak" -v w="$W" -v h="$H" -v s="$shown" \
    -v pc="$plain_cpu" -v pb="$plain_base" 'BEGIN {
  stage = (c - b) * 1000 / n; bare = (pc - pb) * 1000 / n
  printf "%d picture commands (%d shown) at %d x %d through the real stage: %.1f ms of CPU a command besides start-up (goal: at most 20 ms); peak memory %d MiB (goal: at most 150 MiB)\n",
    n, s, w, h, stage, p / 1024
  printf "the same pictures plainly decoded, scaled and drawn: %.1f ms of CPU a picture; the stage takes %.2f x that (goal: at most 2 x)\n",
    bare, (bare > 0 ? stage / bare : 0) }'
