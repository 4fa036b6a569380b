#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/estimate.sh
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
# The suite's measured CPU minutes (docs/TESTING.md): many tests wait in real time, so
# more cores help less than for the build.
echo "Running every test: $(estimate "${KRONAV_TEST_CPU_MINUTES:-10}" 1)."
ctest --output-on-failure -j"$(nproc)" "$@"
