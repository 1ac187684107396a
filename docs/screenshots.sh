#!/usr/bin/env bash
# Remakes docs/img/*.png from the real program on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target lumivo_screenshots
"$build/docs/lumivo_screenshots" examples/roster.csv docs/img
