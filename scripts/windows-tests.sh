#!/usr/bin/env bash
# The Windows build under Wine: cross-builds Lumivo.exe and its tests with mingw-w64
# (cmake/mingw-w64.cmake), runs the tests through ctest and then Lumivo.exe in real windows,
# its installer and portable zip, in a fresh Wine prefix on a virtual screen of its own,
# both gone when the script ends.
#
#   bash scripts/windows-tests.sh [build-dir]   (default build-windows, or $LUMIVO_WINDOWS_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${LUMIVO_WINDOWS_BUILD_DIR:-build-windows}}

# shellcheck disable=SC2034 # the library names the script by it
name="Windows build"
# shellcheck source=tests/wine/lib.sh
source tests/wine/lib.sh
need_tools g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix
need_tools nsis makensis

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

start_wine
# Keeps Wine's desktop up between the window test processes.
wine_run "$build/tests/wine/window_holder.exe" &
wine_pids+=("$!")
# A Wine process now and then ends at its start in 0.01 s with no output at all (seen about
# twice in a thousand runs here, never when run again): such a test gets one more run, and
# one that fails twice is a failure.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --repeat until-pass:2 2>&1 |
  tr -d '\r'

# The program itself, in a real window, driven by keys.
# shellcheck source=tests/wine/real_window.sh
source tests/wine/real_window.sh
real_window_check
long_path_check
chinese_readout_check

# What Lumivo.exe asks of the system, in its manifest.
# shellcheck source=tests/wine/manifest.sh
source tests/wine/manifest.sh
manifest_check

# The installer, silently in and out again.
# shellcheck source=tests/wine/installer.sh
source tests/wine/installer.sh
installer_check
setup_by_keys_check
uninstaller_by_keys_check

# The portable zip, unzipped where a path is hard, run from there, and left as it was.
# shellcheck source=tests/wine/portable.sh
source tests/wine/portable.sh
portable_check

# Lumivo.exe at 144 DPI: window, font and icon scale.
# shellcheck source=tests/wine/dpi.sh
source tests/wine/dpi.sh
dpi_check
