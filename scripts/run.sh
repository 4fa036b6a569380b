#!/usr/bin/env bash
# Installs what is missing, builds, and starts kronav32 on the bundled demo course.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ROOT=$(pwd)
BIN="${BUILD_DIR:-build}/bin/kronav32"
if [ ! -x "$BIN" ]; then
  echo "kronav32 is built once the start-up exists; the libraries and tests are built."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display: run it under Xvfb, e.g.  xvfb-run -s '-screen 0 1024x768x24' bash scripts/run.sh"
  exit 1
fi
exec "$BIN" "*$ROOT/demo/course#20"
