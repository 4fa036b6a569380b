#!/usr/bin/env bash
# Peak memory of kronav32 on the demo course on an offscreen screen of the given size
# (default 2560 x 1440, scale 3): each turn runs a new process for a few seconds in its main
# menu (the classroom, come in with its transition), then reads its peak resident set
# (VmHWM). Prints every turn and the min/median/max. Goal at 2560 x 1440: at most 80 MiB.
#   bash bench/memory.sh [width height [seconds [turns]]]
set -euo pipefail
cd "$(dirname "$0")/.."
W=${1:-2560} H=${2:-1440} WAIT=${3:-6} TURNS=${4:-9}
BIN="${BUILD_DIR:-build}/bin/kronav32"
[ -x "$BIN" ] || { echo "build kronav32 first (bash scripts/build.sh)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One turn: a new work folder, installed already (a first run shows the installer and
# waits for it): the common file with FIRSTLOAD=1 as the program writes it (scrambled and
# armoured). Prints the peak in KiB.
turn() {
  local dir="$tmp/$1"
  mkdir -p "$dir/windows" "$dir/temp" "$dir/work/USERS" "$dir/xdg"
  printf '[VemraSoft]\r\nVDIR=%s\r\n' "$dir/work" > "$dir/windows/KRONAV20.INI"
  printf '[VemraSoft]\r\n5EE"0T1<7U%%4=(3`P\r\n' > "$dir/work/USERS/All.txt"
  printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
    "$W" "$H" > "$dir/screen.json"
  QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" KRONAV_WINDOWS_DIR="$dir/windows" \
    KRONAV_TEMP_DIR="$dir/temp" KRONAV_SYSTEM_DIR="$dir/system" KRONAV_TEST_MESSAGES="$dir/messages.txt" \
    XDG_DATA_HOME="$dir/xdg/data" XDG_CONFIG_HOME="$dir/xdg/config" KRONAV_DESKTOP_DIR="$dir/xdg/desktop" \
    "$BIN" "*$(pwd)/demo/course#20" >/dev/null 2>&1 &
  local pid=$!
  sleep "$WAIT"
  awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

peaks=()
for ((i = 1; i <= TURNS; i++)); do
  kib=$(turn "$i")
  peaks+=("$kib")
  echo "turn $i: peak RSS $((kib / 1024)) MiB (load $(cut -d' ' -f1 /proc/loadavg))"
done
sorted=($(printf '%s\n' "${peaks[@]}" | sort -n))
min=${sorted[0]} max=${sorted[$((TURNS - 1))]} median=${sorted[$((TURNS / 2))]}
echo "kronav32 on the demo at ${W} x ${H}, ${TURNS} turns: peak RSS min/median/max" \
  "$((min / 1024))/$((median / 1024))/$((max / 1024)) MiB (goal at 2560 x 1440: at most 80 MiB)"
