#!/usr/bin/env bash
# Runs every test of a build folder.
set -euo pipefail
build=$1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
