#!/usr/bin/env bash
# The program in a real X window, driven as a user drives it: on a virtual screen (Xvfb),
# with xdotool for the keyboard and mouse and ImageMagick for screenshots.
#
#   bash tests/window/run.sh <build-dir>
#
# Picks a roster in the file dialog, checks the main window, checks that its labels and
# readout show the About box's face colour on the white background, starts a draw, checks
# that the readout shows a name, stops it, checks that a winner's row appeared, closes with
# Escape and checks the exit code. The screenshots stay in <build-dir>/window-test/. There
# is no window manager: the window's title is its WM_NAME, its geometry is its own.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
name="window test"
# shellcheck source=tests/window/lib.sh
source "$here/lib.sh"
shoot() { timeout 30 import -window root "$out/$1.png" || fail "could not take the screenshot $1"; }
take_build_dir "$@"
out=$build/window-test
need_tools "xvfb, xdotool, imagemagick" Xvfb xdotool import convert compare
[[ -f $roster ]] || fail "no roster at $roster"

rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-window.XXXXXX")
scratch_dirs+=("$scratch")
start_xvfb 99 "$out/xvfb.log" || fail "could not start Xvfb on a free display"
export DISPLAY=$display

# A user's session with nothing in it: a fresh home and runtime folder, the X11 platform.
home=$scratch/home
runtime=$scratch/runtime
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
  HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb DISPLAY="$display" \
  "$program" >"$out/lumivo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# The program's visible windows whose WM_NAME matches, one id a line, and its file dialog.
windows() { windows_of "$app_pid" "$1"; }
file_dialog() { file_dialog_of "$app_pid"; }
# The main window: once the file dialog is gone, the one window named Lumivo (a popup
# of the dialog may outlive it for a moment).
main_window() {
  windows '.' | grep -qx "$dialog" && return 1
  local ids
  ids=($(windows '^Lumivo$'))
  ((${#ids[@]} == 1)) && echo "${ids[0]}"
}
# The same main window twice, half a second apart.
settled_main_window() {
  local first second
  first=$(main_window) || return 1
  sleep 0.5
  second=$(main_window) || return 1
  [[ $first == "$second" ]] && echo "$first"
}

wait_for 20 file_dialog >/dev/null ||
  fail "the program showed no file dialog within 20 s (see $out/lumivo.log)"
dialog=$(file_dialog) || fail "the file dialog went away"
echo "file dialog: window $dialog, \"$(xdo getwindowname "$dialog")\""

# Types the roster's path into the dialog's file name field, which has the focus.
xdo windowfocus "$dialog" 2>/dev/null
geometry=$(xdo getwindowgeometry --shell "$dialog") || fail "no geometry for the file dialog"
eval "$geometry"
xdo mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.5
xdo type --delay 15 "$roster"
sleep 0.3
xdo key Return

wait_for 20 settled_main_window >/dev/null ||
  fail "no one window named Lumivo within 20 s of choosing $roster (see $out/lumivo.log)"
win=$(main_window) || fail "the window named Lumivo went away"
geometry=$(xdo getwindowgeometry --shell "$win") || fail "no geometry for the main window"
eval "$geometry"
echo "main window: window $win at $X,$Y, ${WIDTH}x$HEIGHT"
# The template is 509 by 263 dialog units: a window of roughly those proportions, and of a
# size that fits on an ordinary screen.
((WIDTH >= 400 && WIDTH <= 1280 && HEIGHT >= 200 && HEIGHT <= 1024)) ||
  fail "the window's size ${WIDTH}x$HEIGHT is not sensible"
ratio=$((WIDTH * 1000 / HEIGHT))
((ratio >= 1700 && ratio <= 2200)) || fail "the window's proportions ${WIDTH}x$HEIGHT are not the template's"

# Dialog units of the template to screen pixels of the window.
px() { echo $((X + $1 * WIDTH / 509)); }
py() { echo $((Y + $1 * HEIGHT / 263)); }
# "WxH+X+Y" of a template rectangle, $5 pixels (4 unless given) inside its edges (an edit's
# frame shows focus).
area() {
  local x0 y0 x1 y1 in=${5:-4}
  x0=$(($(px "$1") + in))
  y0=$(($(py "$2") + in))
  x1=$(($(px "$3") - in))
  y1=$(($(py "$4") - in))
  echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}
readout_area=$(area 7 19 502 90)
list_area=$(area 7 93 502 223)
# Pixels that differ between two screenshots inside an area.
differing() {
  timeout 30 convert "$1" -crop "$3" +repage "$scratch/a.png" &&
    timeout 30 convert "$2" -crop "$3" +repage "$scratch/b.png" &&
    timeout 30 compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 >/dev/null | cut -d' ' -f1
}
click() {
  xdo mousemove "$(px "$1")" "$(py "$2")"
  sleep 0.1
  xdo click 1
}

# Takes the screenshot $1 until its area $2 differs from the idle one in more than $3
# pixels, for at most $4 seconds (a loaded machine may paint late); the count is in $change.
shoot_until_changed() {
  local end=$((SECONDS + $4))
  while :; do
    shoot "$1"
    change=$(differing "$out/idle.png" "$out/$1.png" "$2")
    [[ $change =~ ^[0-9]+$ ]] || fail "could not compare the screenshots: $change"
    ((change > $3)) && return 0
    ((SECONDS < end)) || return 1
    sleep 0.25
  done
}

shoot idle
kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the draw"

# The colour that most pixels of area $2 of screenshot $1 show, as #RRGGBB: a control's
# background rather than its glyphs.
background() {
  timeout 30 convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    sort -rn | head -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}
about_box() { windows '^About Lumivo$'; }
# A popup beside the main window: the window menu, which has no name of its own.
menu_open() { (($(xdo search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l) > 1)); }
# The dialog face as the toolkit paints it, whatever the theme: the About box is a dialog
# that paints no background of its own. Opened from the keyboard, through the window menu.
xdo windowfocus "$win" 2>/dev/null
xdo mousemove "$(px 250)" "$(py 50)"
sleep 0.2
xdo key alt+space
wait_for 5 menu_open || fail "Alt+Space opened no window menu"
xdo key a
wait_for 10 about_box >/dev/null || fail "the window menu's About entry opened no About box"
about=$(about_box | head -n 1)
read -r ax ay aw ah <<<"$(xdo getwindowgeometry --shell "$about" |
  sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
shoot about
face=$(background "$out/about.png" "${aw}x$ah+$ax+$ay")
[[ $face ]] || fail "could not read the About box's background"
xdo windowfocus "$about" 2>/dev/null
xdo mousemove $((ax + aw / 2)) $((ay + ah / 2))
sleep 0.2
xdo key Escape
wait_for 10 eval '! about_box >/dev/null' || fail "Escape did not close the About box"

# On the white background, the labels and the read-only readout show the face, as controls
# do when their dialog answers no colour request; the editable count field does not.
white=$(background "$out/idle.png" "$(area 40 7 100 17 0)")
[[ $white == "#FFFFFF" ]] || fail "the background beside the Name label is $white, not white"
[[ $face != "$white" ]] || fail "the toolkit's dialog face is white: the labels cannot be told apart"
for control in "Name label:7 7 34 15 1" "Count label:7 228 30 236 1" "readout:7 19 502 90"; do
  read -r -a rect <<<"${control#*:}"
  shown=$(background "$out/idle.png" "$(area "${rect[@]}")")
  [[ $shown == "$face" ]] || fail "the ${control%%:*} shows $shown, not the dialog face $face"
done
shown=$(background "$out/idle.png" "$(area 7 238 85 257)")
[[ $shown != "$face" ]] || fail "the editable count field shows the dialog face $face"
echo "colours: dialog face $face on the labels and the readout, count field $shown, background $white"

click 197 243 # start, x 107..287, y 231..256
sleep 0.5
shoot_until_changed spin "$readout_area" 1000 5
echo "readout: $change pixels changed between idle and spin"
((change > 1000)) || fail "the readout shows no text while the draw spins"

click 376 243 # stop, x 288..465, y 231..256
sleep 2.5
shoot_until_changed result "$list_area" 100 5
echo "winners list: $change pixels changed between idle and result"
((change > 100)) || fail "no winner's row appeared in the list after the stop"

xdo windowfocus "$win" 2>/dev/null
xdo mousemove "$(px 250)" "$(py 50)"
sleep 0.2
xdo key Escape
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 10 exited || fail "the program did not end within 10 s of Escape"
wait "$app_pid"
code=$?
app_pid=
((code == 0)) || fail "the program ended with exit code $code (see $out/lumivo.log)"

echo "PASS: window test: file dialog, main window ${WIDTH}x$HEIGHT, spin, winner's row, Escape, exit 0 (screenshots in $out)"
