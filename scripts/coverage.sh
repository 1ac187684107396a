#!/usr/bin/env bash
# Line and branch coverage of the Linux build's tests, per folder of the program and the
# platform layer. Builds build-coverage/ with gcc's instrumentation, runs the suite, then the
# scripts that drive the real program (tests/window, tests/screen-reader) against that build,
# so that what only the real program runs (its start-up, the display and memory checks, the
# ends by signal) counts too. Every executable of this build writes its counters however it
# ends (scripts/coverage/flush.cpp); the ordinary build has none of that.
#
#   bash scripts/coverage.sh
#
# LUMIVO_COVERAGE_BUILD_DIR names the build folder, LUMIVO_JOBS the parallel jobs (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LUMIVO_COVERAGE_BUILD_DIR:-build-coverage}
jobs=${LUMIVO_JOBS:-$(nproc)}
command -v gcovr >/dev/null || {
  echo "gcovr is not installed (Debian package gcovr; scripts/install-deps.sh brings it)" >&2
  exit 1
}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="--coverage -fprofile-update=atomic" \
  -DCMAKE_PROJECT_Lumivo_INCLUDE="$(pwd)/scripts/coverage/flush.cmake" >/dev/null
cmake --build "$build" -j "$jobs"
find "$build" -name '*.gcda' -delete
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -j "$jobs" --output-on-failure >/dev/null

# The scripts one after another, as the test command runs them: their waits are meant for a
# machine that has room. Each one's verdict is shown, all it said when it fails.
for script in tests/window/*.sh tests/screen-reader/*.sh; do
  [[ $script == */lib.sh ]] && continue
  log=$build/coverage-$(basename "$(dirname "$script")")-$(basename "$script" .sh).log
  if ! bash "$script" "$build" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  grep -E '^(PASS|SKIP)' "$log" | tail -n 1
done

# One row per folder; only the program's and the layer's own sources count.
root=$(pwd)
# Every folder of the layer, so a new one is counted without being named here.
for folder in app ui draw roster platform/*/; do
  folder=${folder%/}
  summary=$(gcovr --root . --object-directory "$build" --filter "$root/$folder/" \
    --exclude-unreachable-branches --exclude-throw-branches --print-summary \
    -o "$build/coverage-$$.txt" 2>/dev/null)
  lines=$(awk '/^lines:/ {print $2, $3, $4, $5, $6, $7}' <<<"$summary")
  branches=$(awk '/^branches:/ {print $2, $3, $4, $5, $6, $7}' <<<"$summary")
  printf '%-17s lines %-24s branches %s\n' "$folder" "$lines" "$branches"
done
# The report's file, never /dev/null: gcovr replaces the file it writes.
rm -f "$build/coverage-$$.txt"
