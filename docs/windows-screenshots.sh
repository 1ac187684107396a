#!/usr/bin/env bash
# Remakes docs/img/windows-*.png from the real Lumivo.exe under Wine, in a fresh prefix on
# a virtual screen of its own (both gone when the script ends): the window with the sample
# roster loaded, after a draw, and the About box opened from the window menu (Alt+Space).
#
#   bash docs/windows-screenshots.sh [build-dir]   (default build-windows; built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

# shellcheck disable=SC2034 # the library names the script by it
name="Windows screenshots"
# shellcheck source=tests/wine/lib.sh
source tests/wine/lib.sh
# shellcheck source=tests/wine/real_window.sh
source tests/wine/real_window.sh
need_tools xdotool xdotool
need_tools imagemagick import convert
[[ -f $build/CMakeCache.txt ]] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$build" --target Lumivo window_reader window_holder >/dev/null

start_wine
wine_run "$build/tests/wine/window_holder.exe" &
wine_pids+=("$!")
link_cjk_fonts
scratch=$(mktemp -d -t lumivo-shots.XXXXXX) || fail "no temporary folder"
scratch_dirs+=("$scratch")
cp examples/roster.csv "$scratch/roster.csv"

# Window $1 as docs/img/windows-$2.png, without the metadata that changes with each run.
shoot() {
  import -window "$1" png:- | convert png:- -strip "docs/img/windows-$2.png" ||
    fail "no screenshot of $2"
  echo "docs/img/windows-$2.png: $(stat -c %s "docs/img/windows-$2.png") bytes"
}
about_shown() { about=$(xdo search --onlyvisible --name '^About Lumivo$' | head -n 1) && [[ -n $about ]]; }

wine_run "$build/app/Lumivo.exe" >/dev/null 2>&1 &
await_open_dialog "$!"
open_roster_by_keys "Z:${scratch//\//\\}\\roster.csv"
sleep 0.5
shoot "$main_window" idle

xdo windowfocus --sync "$main_window" || fail "the main window took no focus"
xdo key Return
sleep 0.5
xdo key Return
wait_for 10 has_rows 1 || fail "no winner in the list"
sleep 0.3
shoot "$main_window" result

# The window menu, then its last entry, About: not by its letter, which Wine's own "About
# Wine" entry there shares.
xdo key alt+space
sleep 0.5
xdo key Up Return
wait_for 10 about_shown || fail "Alt+Space, Up, Enter opened no About box"
sleep 0.3
shoot "$about" about
xdo windowfocus --sync "$about" || true
xdo key Return
end_lumivo_by_esc
