#!/usr/bin/env bash
# Runs every test: the suite, the run command's private virtual screen, the test scripts' own
# virtual screens, the same suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, the Windows build and its tests under Wine, the fuzz targets
# for a bounded time, the real-window tests and a draw run by keys alone with the screen
# reader listening.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== the run command's private screen"
bash tests/scripts/private_screen_test.sh

echo "== the test scripts' virtual screens leave no lock behind"
bash tests/scripts/x_leftovers_test.sh

echo "== what the install step says and does when a package is missing"
bash tests/scripts/install_deps_test.sh

echo "== tests under the sanitizers"
asan=${LUMIVO_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVO_SANITIZE=ON \
  -DLUMIVO_BENCH=OFF >/dev/null
cmake --build "$asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LUMIVO_UNDER_SANITIZER=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs"

echo "== the Windows build under Wine"
bash scripts/windows-tests.sh

echo "== fuzzing"
bash fuzz/run.sh "${LUMIVO_FUZZ_SECONDS:-10}"

echo "== the real window"
bash tests/window/run.sh "$build"

echo "== nothing written, however the program ends"
bash tests/window/writes.sh "$build"

echo "== starting without a working display"
bash tests/window/display.sh "$build"

echo "== on Wayland"
bash tests/window/wayland.sh "$build"

echo "== under address-space limits"
bash tests/window/memory.sh "$build"

echo "== the screen reader"
bash tests/screen-reader/run.sh "$build"
