#!/usr/bin/env bash
# Lays the build out as a course disc in a temporary folder and starts its launcher, so
# that the chain launcher Kronav20 -> start program Kronavru -> main program kronav32 runs
# as it does for a new user: the disc holds the demo course, "Lib/" with the programs and
# our libraries, and the launcher at its root; the settings, system, menu and desktop folders are fresh ones
# in the same temporary folder (unless KRONAV_WINDOWS_DIR ... are set). The folder is
# removed at the end unless KRONAV_KEEP_DISC=1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TARGETS=(kronav32 Kronav20 remover)
[ -f startprog/CMakeLists.txt ] && TARGETS+=(Kronavru)
bash scripts/build.sh "${TARGETS[@]}"
BIN="${BUILD_DIR:-build}/bin"
for program in "${TARGETS[@]}"; do
  if [ ! -x "$BIN/$program" ]; then
    echo "$program was not built: see the build output above."
    exit 1
  fi
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display: run it under Xvfb, e.g.  xvfb-run -s '-screen 0 1280x1024x24' bash scripts/run-disc.sh"
  exit 1
fi

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kronavia-disc.XXXXXX")
if [ "${KRONAV_KEEP_DISC:-0}" != 1 ]; then
  trap 'rm -rf "$ROOT"' EXIT
fi
DISC="$ROOT/disc"
mkdir -p "$DISC/Lib"
cp -a demo/course/. "$DISC/"
for program in "${TARGETS[@]}"; do
  [ "$program" = Kronav20 ] || cp -a "$BIN/$program" "$DISC/Lib/"
done
cp -a "$BIN/Kronav20" "$DISC/Kronav20"
# Our libraries and the modules loaded on first use beside the programs, where they look first.
cp -a "${BUILD_DIR:-build}"/lib/libkronavia*.so "${BUILD_DIR:-build}/blkcode/libblkcode32.so" "$DISC/Lib/"
export KRONAV_WINDOWS_DIR="${KRONAV_WINDOWS_DIR:-$ROOT/windows}"
export KRONAV_SYSTEM_DIR="${KRONAV_SYSTEM_DIR:-$ROOT/system}"
export XDG_DATA_HOME="${KRONAV_DISC_DATA_HOME:-$ROOT/data}"
export XDG_CONFIG_HOME="${KRONAV_DISC_CONFIG_HOME:-$ROOT/config}"
export KRONAV_DESKTOP_DIR="${KRONAV_DESKTOP_DIR:-$ROOT/desktop}"
mkdir -p "$KRONAV_WINDOWS_DIR" "$KRONAV_SYSTEM_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$KRONAV_DESKTOP_DIR"
echo "Disc: $DISC"
echo "Settings: $KRONAV_WINDOWS_DIR  System folder: $KRONAV_SYSTEM_DIR"
# The launcher starts the start program and ends at once; the chain runs on from the
# system folder and the disc, so the script waits while a program of this folder runs.
"$DISC/Kronav20"
sleep 2
while pgrep -f -- "$ROOT/" >/dev/null; do
  sleep 1
done
