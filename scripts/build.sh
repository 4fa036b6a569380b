#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Configure every time: folders that appeared since the last build are picked up.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -- -j"$(nproc)" ${NINJA_FLAGS:-}
