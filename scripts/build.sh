#!/usr/bin/env bash
# Configures and builds into build/ (Ninja): everything, or the targets given as arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Configure every time: folders that appeared since the last build are picked up.
# ccache, when a developer has it, shares compiled objects between checkouts of the tree.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
# Targets given as arguments build only those (and what they need); none builds everything.
TARGETS=()
[ $# -gt 0 ] && TARGETS=(--target "$@")
cmake --build "$BUILD_DIR" "${TARGETS[@]}" -- -j"$(nproc)" ${NINJA_FLAGS:-}
