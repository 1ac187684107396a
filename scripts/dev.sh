#!/usr/bin/env bash
# dev.sh run  - install what is missing, build the program, start Lumivo
# dev.sh test - install what is missing, build everything, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-run}
case "$what" in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh

build=${LUMIVO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if [[ $what == run ]]; then
  # Only the program: the tests, benchmarks and screenshot tools wait for the test command.
  cmake --build "$build" --target Lumivo
  exec bash scripts/start.sh "$build/app/Lumivo"
fi
cmake --build "$build"
bash scripts/run-tests.sh "$build"
