#!/usr/bin/env bash
# Runs a command with a fresh Wine prefix up on a virtual screen of its own
# (tests/wine/lib.sh), both gone when the command ends: WINEPREFIX and DISPLAY name them.
# The Windows build's window_holder.exe keeps Wine's desktop up meanwhile, as for the
# Windows tests: without it, a program started a few seconds after the last one ended
# waits seconds for the desktop to come back, and seconds more at its end.
#   bash bench/with_wine.sh <Windows build folder> command [arguments...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
windows=$1
shift
# shellcheck disable=SC2034 # the library names the script by it
name="Benchmarks under Wine"
# shellcheck source=tests/wine/lib.sh
source "$here/../tests/wine/lib.sh"
start_wine
wine_run "$windows/tests/wine/window_holder.exe" &
wine_pids+=("$!")
"$@"
