#!/usr/bin/env bash
# Peak memory of kronav32 on the demo course on an offscreen screen of the given size
# (default 2560 x 1440, scale 3): it runs for a few seconds in its main menu, then the peak
# resident set (VmHWM) is printed. Goal at 2560 x 1440: at most 100 MiB.
#   bash bench/memory.sh [width height [seconds]]
set -euo pipefail
cd "$(dirname "$0")/.."
W=${1:-2560} H=${2:-1440} WAIT=${3:-6}
BIN="${BUILD_DIR:-build}/bin/kronav32"
[ -x "$BIN" ] || { echo "build kronav32 first (bash scripts/build.sh)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/windows" "$tmp/temp" "$tmp/work"
printf '[VemraSoft]\r\nVDIR=%s\r\n' "$tmp/work" > "$tmp/windows/KRONAV20.INI"
# Installed already (a first run shows the installer and waits for it): the common file
# with FIRSTLOAD=1 as the program writes it (scrambled and armoured).
mkdir -p "$tmp/work/USERS" "$tmp/xdg"
printf '[VemraSoft]\r\n5EE"0T1<7U%%4=(3`P\r\n' > "$tmp/work/USERS/All.txt"
printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
  "$W" "$H" > "$tmp/screen.json"
QT_QPA_PLATFORM="offscreen:configfile=$tmp/screen.json" KRONAV_WINDOWS_DIR="$tmp/windows" \
  KRONAV_TEMP_DIR="$tmp/temp" KRONAV_SYSTEM_DIR="$tmp/system" KRONAV_TEST_MESSAGES="$tmp/messages.txt" \
  XDG_DATA_HOME="$tmp/xdg/data" XDG_CONFIG_HOME="$tmp/xdg/config" KRONAV_DESKTOP_DIR="$tmp/xdg/desktop" \
  "$BIN" "*$(pwd)/demo/course#20" >/dev/null 2>&1 &
pid=$!
sleep "$WAIT"
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "kronav32 on the demo at ${W} x ${H}: peak RSS $((peak / 1024)) MiB (goal at 2560 x 1440: at most 100 MiB)"
