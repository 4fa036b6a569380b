#!/usr/bin/env bash
# Installs what is missing, builds, and starts kronav32 on the bundled demo course.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the programs, and all that the first start's installation copies: the start program,
# and the remover, which becomes the menu's "Удаление программы" item. The tests and
# benchmarks are built by scripts/test.sh.
bash scripts/build.sh kronav32 Kronavru remover
exec bash scripts/start-demo.sh
