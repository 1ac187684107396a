#!/usr/bin/env bash
# Builds the benchmarks when needed, runs them, the end-to-end load (also beside other work
# that churns memory) and the start-up comparison, the same for the Windows build under
# Wine, and prints one Markdown table. Usage: bash bench/run.sh [build folder, default
# build-bench]
# STARTUP_RUNS sets the runs of each start-up and end-to-end program (default 20);
# QT_QPA_PLATFORM the display platform they run on (default offscreen).
# The Windows probes are cross-built in LUMIVO_WINDOWS_BENCH_DIR (default build-windows-bench)
# when mingw-w64 and Wine are installed; LUMIVO_BENCH_WINE=0 leaves them out.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
runs=${STARTUP_RUNS:-20}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVO_WERROR=ON >&2
fi
# Only what the table needs, so a problem elsewhere in the tree does not stop it.
cmake --build "$build" --target lumivo_bench bare_file_dialog startup_probe load_probe \
    memory_churn >&2

wine=()
wine_args=()
if [ "${LUMIVO_BENCH_WINE:-1}" != 0 ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
    command -v wineserver >/dev/null; then
    windows=${LUMIVO_WINDOWS_BENCH_DIR:-$root/build-windows-bench}
    if [ ! -f "$windows/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DLUMIVO_WERROR=ON >&2
    fi
    cmake --build "$windows" --target load_probe startup_probe bare_file_dialog memchr_pass \
        window_holder >&2
    wine=(bash "$here/with_wine.sh" "$windows")
    wine_args=(--wine-build "$windows")
else
    echo "No mingw-w64 or Wine: the rows of the Windows build are left out." >&2
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The rosters stay for the end-to-end load and wc -l: lumivo_bench writes them into a folder
# of their own here.
export LUMIVO_BENCH_KEEP_ROSTERS="$work/rosters"

echo "Running lumivo_bench (a few minutes; the rosters go to a temporary folder)..." >&2
"$build/bench/lumivo_bench" --benchmark_format=json >"$work/bench.json"

echo "Timing the end-to-end loads and the start-up pairs..." >&2
"${wine[@]}" python3 "$here/report.py" --bench "$work/bench.json" \
    --probe "$build/bench/startup_probe" --bare "$build/bench/bare_file_dialog" \
    --load-probe "$build/bench/load_probe" --churn "$build/bench/memory_churn" \
    --runs "$runs" --cores "$(nproc)" --rosters "$LUMIVO_BENCH_KEEP_ROSTERS" "${wine_args[@]}"
