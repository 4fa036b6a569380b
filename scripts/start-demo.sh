#!/usr/bin/env bash
# Starts the built kronav32 on the bundled demo course (what scripts/run.sh does after it
# has installed and built): no package check, no build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BIN="${BUILD_DIR:-build}/bin/kronav32"
if [ ! -x "$BIN" ]; then
  echo "kronav32 is not built: run  bash scripts/run.sh  (it installs what is missing and builds)."
  exit 1
fi
# What the program writes (pupils, protocols, works) goes to the user's data folder, not
# into the course: the settings file names it as the work folder on the first run. The
# folder itself is left to the program, which marks a work folder it makes (or finds
# empty) as its own: only such a folder does the remover take away.
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/kronavia"
SETTINGS="${KRONAV_WINDOWS_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/kronavia}/KRONAV20.INI"
mkdir -p "$DATA" "$(dirname "$SETTINGS")"
if ! grep -qi '^VDIR=' "$SETTINGS" 2>/dev/null; then
  if grep -qi '^\[VemraSoft\]' "$SETTINGS" 2>/dev/null; then
    sed -i "s|^\[VemraSoft\]\r\?$|&\nVDIR=$DATA/work\r|I" "$SETTINGS"
  else
    printf '[VemraSoft]\r\nVDIR=%s\r\n' "$DATA/work" >> "$SETTINGS"
  fi
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display: run it under Xvfb, e.g.  xvfb-run -s '-screen 0 1280x1024x24' bash scripts/run.sh (README: screen sizes and scale)"
  exit 1
fi
exec "$BIN" "*$ROOT/demo/course#20"
