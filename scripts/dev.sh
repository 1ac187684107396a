#!/usr/bin/env bash
# dev.sh run  - install what is missing, build, start Lumivo
# dev.sh test - install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-run}
bash scripts/install-deps.sh

build=${LUMIVO_BUILD_DIR:-build}
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVO_WERROR=$werror >/dev/null
cmake --build "$build"

case "$what" in
  run)
    exec bash scripts/start.sh "$build/app/Lumivo"
    ;;
  test)
    bash scripts/run-tests.sh "$build"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
