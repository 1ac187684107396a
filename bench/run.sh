#!/usr/bin/env bash
# Builds the benchmarks when needed, runs them, the end-to-end load and the start-up
# comparison, and prints one Markdown table. Usage: bash bench/run.sh [build folder, default
# build-bench]
# STARTUP_RUNS sets the runs of each start-up and end-to-end program (default 20);
# QT_QPA_PLATFORM the display platform they run on (default offscreen).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
runs=${STARTUP_RUNS:-20}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVO_WERROR=ON >&2
fi
# Only what the table needs, so a problem elsewhere in the tree does not stop it.
cmake --build "$build" --target lumivo_bench bare_file_dialog startup_probe load_probe >&2

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The rosters stay for the end-to-end load and wc -l: lumivo_bench writes them into a folder
# of their own here.
export LUMIVO_BENCH_KEEP_ROSTERS="$work/rosters"

echo "Running lumivo_bench (a few minutes; the rosters go to a temporary folder)..." >&2
"$build/bench/lumivo_bench" --benchmark_format=json >"$work/bench.json"

echo "Timing the end-to-end load and the start-up pair..." >&2
python3 "$here/report.py" --bench "$work/bench.json" --probe "$build/bench/startup_probe" \
    --bare "$build/bench/bare_file_dialog" --load-probe "$build/bench/load_probe" \
    --runs "$runs" --cores "$(nproc)" --rosters "$LUMIVO_BENCH_KEEP_ROSTERS"
