#!/usr/bin/env bash
# Fuzzes every reader of outside files (tests/fuzz/fuzz_targets.cpp) with libFuzzer:
# builds the targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ and runs each for the given seconds on its corpus tests/fuzz/<target>/.
#
#   scripts/fuzz.sh [--ci] [seconds] [target...]     (default: 60 seconds, every target)
#
# New inputs that reach new code are merged into tests/fuzz/<target>/ (commit the ones
# worth keeping). With --ci the corpus is only read. A crash, a sanitizer report or a hang
# is kept in build-fuzz/findings/<target>/ and the script fails: copy the input into
# tests/fuzz/<target>/ (the corpus test then replays it in every build) and mend the
# reader. Without clang the script says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."

CI=0
if [ "${1:-}" = "--ci" ]; then CI=1; shift; fi
SECONDS_EACH=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then SECONDS_EACH=$1; shift; fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=("$@")

CC_FUZZ=$(command -v clang || true)
CXX_FUZZ=$(command -v clang++ || true)
if [ -z "$CC_FUZZ" ] || [ -z "$CXX_FUZZ" ]; then
  echo "fuzz: clang is not installed; fuzzing skipped"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! "$CXX_FUZZ" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang has no libFuzzer here (libclang-rt-dev); fuzzing skipped"
  exit 0
fi

LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
  # Without these ccache passes every source that uses a precompiled header straight to
  # the compiler (most of them here), and a second checkout compiles everything again.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRONAV_FUZZ=ON \
  -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_targets -- -j"$(nproc)"
if [ ${#TARGETS[@]} -eq 0 ]; then # every target tests/fuzz/CMakeLists.txt builds
  for exe in "$BUILD_DIR"/tests/fuzz/fuzz_*; do # the programs, not CMake's fuzz_*_autogen folders
    if [ -f "$exe" ] && [ -x "$exe" ]; then TARGETS+=("${exe##*/fuzz_}"); fi
  done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
scratch=$(mktemp -d)
trap 'rm -rf "$probe" "$scratch"' EXIT

# One target: fuzz into a scratch corpus seeded from the kept one, then merge what is new.
run_target() {
  local t=$1 exe="$BUILD_DIR/tests/fuzz/fuzz_$1" kept="tests/fuzz/$1"
  local work="$scratch/$t" findings="$BUILD_DIR/findings/$t"
  mkdir -p "$work" "$findings"
  local status=0
  "$exe" "$work" "$kept" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$scratch/$t.log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    echo "fuzz $t: FINDING (log: $findings/fuzz.log)"
    cp "$scratch/$t.log" "$findings/fuzz.log"
    ls "$findings" | grep -v fuzz.log | sed "s|^|  $findings/|"
    return 1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t.log" | grep -o '[0-9]*$' || echo "?")
  if [ $CI -eq 0 ]; then
    "$exe" -merge=1 "$kept" "$work" >/dev/null 2>&1 || true
  fi
  echo "fuzz $t: $runs inputs in ${SECONDS_EACH}s, no finding"
}
export -f run_target
export BUILD_DIR SECONDS_EACH CI scratch

# The targets run side by side, as many at a time as there are cores.
printf '%s\n' "${TARGETS[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target {}'

# Then each reader once on a few generated inputs far larger than the fuzzing's 64 KiB,
# each within 30 s and 300 MiB under the sanitizers (a million lines read take about 9 s
# there, 15 times what they take in the product): a cost that grows with the square of
# the input, or memory kept without bound, fails here.
python3 tests/fuzz/large_inputs.py "$BUILD_DIR/tests/fuzz" 30 300
