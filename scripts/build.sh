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
  # Without these ccache passes every source that uses a precompiled header straight to
  # the compiler (most of them here), and a second checkout compiles everything again.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# A first build says what it costs: measured CPU minutes of a build without a compiler
# cache (docs/TESTING.md), spread over this machine's cores and stretched by its load.
if [ ! -f "$BUILD_DIR/.ninja_log" ]; then
  if [ $# -eq 0 ]; then cpu_minutes=${KRONAV_BUILD_CPU_MINUTES:-60}; what="everything (the program, the tests, the benchmarks)"
  else cpu_minutes=${KRONAV_PROGRAM_CPU_MINUTES:-18}; what="$*"; fi
  source scripts/estimate.sh
  echo "First build of $what into $BUILD_DIR/: $(estimate "$cpu_minutes")" \
       "(less with ccache's hits). Later builds take only what changed."
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
# Targets given as arguments build only those (and what they need); none builds everything.
TARGETS=()
[ $# -gt 0 ] && TARGETS=(--target "$@")
# Ninja's progress line, with the seconds gone by.
export NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %es] "}
cmake --build "$BUILD_DIR" "${TARGETS[@]}" -- -j"$(nproc)" ${NINJA_FLAGS:-}
