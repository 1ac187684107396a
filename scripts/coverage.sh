#!/usr/bin/env bash
# Line and branch coverage of the Linux build's tests, per folder of the program and the
# platform layer. Builds build-coverage/ with gcc's instrumentation and runs the suite.
#
#   bash scripts/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LUMIVO_COVERAGE_BUILD_DIR:-build-coverage}
command -v gcovr >/dev/null || {
  echo "gcovr is not installed (Debian package gcovr; scripts/install-deps.sh brings it)" >&2
  exit 1
}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="--coverage -fprofile-update=atomic" >/dev/null
cmake --build "$build"
find "$build" -name '*.gcda' -delete
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -j "$(nproc)" --output-on-failure >/dev/null

# One row per folder; only the program's and the layer's own sources count.
root=$(pwd)
for folder in app ui draw roster platform/core platform/ui platform/testing; do
  summary=$(gcovr --root . --object-directory "$build" --filter "$root/$folder/" \
    --exclude-unreachable-branches --exclude-throw-branches --print-summary \
    -o "$build/coverage-$$.txt" 2>/dev/null)
  lines=$(awk '/^lines:/ {print $2, $3, $4, $5, $6, $7}' <<<"$summary")
  branches=$(awk '/^branches:/ {print $2, $3, $4, $5, $6, $7}' <<<"$summary")
  printf '%-17s lines %-24s branches %s\n' "$folder" "$lines" "$branches"
done
# The report's file, never /dev/null: gcovr replaces the file it writes.
rm -f "$build/coverage-$$.txt"
