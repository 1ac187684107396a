#!/usr/bin/env bash
# The program on a Wayland desktop: a Weston compositor in an X window of Xvfb (it takes its
# seat, keyboard and pointer from the X server). Three starts, QT_QPA_PLATFORM unset unless
# said: with only WAYLAND_DISPLAY set the program must show itself on Wayland; with DISPLAY
# set too it must show itself on X11; and QT_QPA_PLATFORM=wayland must keep it on Wayland.
# Each time the roster's path is typed into the file dialog, a draw is started and stopped
# with Enter, Escape closes the main window, and the exit code must be 0. Where the program
# shows itself is seen from its windows on the X server and, with WAYLAND_DEBUG, from the
# titles it gives its Wayland windows.
#
#   bash tests/window/wayland.sh <build-dir>
set -uo pipefail

name="wayland test"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
take_build_dir "$@"
need_tools "xvfb, xdotool, weston" Xvfb xdotool weston

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-wayland.XXXXXX")
scratch_dirs+=("$scratch")
start_xvfb 99 "$scratch/xvfb.log" || fail "could not start Xvfb on a free display"
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
socket=wayland-lumivo-test
# The kiosk shell has no panel or launcher for stray keys and clicks to set off.
env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$display" \
  weston --no-config --backend=x11-backend.so --shell=kiosk-shell.so --socket="$socket" \
  --width=1200 --height=900 --idle-time=0 >"$scratch/weston.log" 2>&1 &
pids+=($!)
compositor_window() { DISPLAY=$display xdo search --class '^Weston Compositor$' 2>/dev/null | head -1; }
wait_for 20 test -S "$scratch/runtime/$socket" || fail "Weston did not start (see its log below)
$(tail -5 "$scratch/weston.log")"
wait_for 20 compositor_window >/dev/null || fail "Weston's window did not appear"
export DISPLAY=$display

# Keys for the Wayland side go to the compositor's window.
keys_to_compositor() {
  local win
  win=$(compositor_window)
  xdo windowfocus "$win" 2>/dev/null
  eval "$(xdo getwindowgeometry --shell "$win")"
  xdo mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
}
titled() { grep -qE "xdg_toplevel@[0-9]+\.set_title\(\"$2\"\)" "$1" 2>/dev/null; }

# One start: $1 "wayland" or "x11", where it must show itself; the rest is its environment.
run_once() {
  local expected=$1 log=$scratch/lumivo.log pid code dialog
  shift
  problem=
  env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
    WAYLAND_DEBUG=client "$@" "$program" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  if [[ $expected == wayland ]]; then
    wait_for 20 titled "$log" Open || { problem="no file dialog on Wayland within 20 s"; return; }
    [[ -z $(windows_of "$pid" .) ]] || { problem="it has windows on the X server"; return; }
    keys_to_compositor
    xdo type --delay 15 "$roster"
    xdo key Return
    wait_for 20 titled "$log" Lumivo || { problem="no main window on Wayland within 20 s"; return; }
  else
    wait_for 20 file_dialog_of "$pid" >/dev/null || {
      problem="no file dialog on the X server within 20 s"
      titled "$log" Open && problem+=" (it went to Wayland)"
      return
    }
    dialog=$(file_dialog_of "$pid")
    xdo windowfocus "$dialog" 2>/dev/null
    sleep 0.3
    xdo type --delay 15 "$roster"
    xdo key Return
    wait_for 20 main_window_of "$pid" >/dev/null || { problem="no main window within 20 s"; return; }
    xdo windowfocus "$(main_window_of "$pid")" 2>/dev/null
  fi
  sleep 0.5
  xdo key Return # start
  sleep 1
  xdo key Return # stop
  sleep 2.5
  xdo key Escape
  exited() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for 20 exited 2>/dev/null || { problem="still running 20 s after Escape"; return; }
  wait "$pid" 2>/dev/null
  code=$?
  ((code == 0)) || problem="exit code $code"
}

failures=0
for entry in \
  "only WAYLAND_DISPLAY set|wayland|WAYLAND_DISPLAY=$socket" \
  "QT_QPA_PLATFORM=wayland beside DISPLAY|wayland|WAYLAND_DISPLAY=$socket DISPLAY=$display QT_QPA_PLATFORM=wayland" \
  "WAYLAND_DISPLAY and DISPLAY set|x11|WAYLAND_DISPLAY=$socket DISPLAY=$display"; do
  IFS='|' read -r label expected setting <<<"$entry"
  # shellcheck disable=SC2086 # $setting is VAR=value words
  run_once "$expected" $setting
  if [[ -n $problem ]]; then
    echo "FAIL: $name: $label: $problem"
    grep -v '^\[' "$scratch/lumivo.log" | head -10 | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $label: shown on $expected, a draw, Escape, exit 0"
  fi
  # Weston (the first) stays for the next run.
  for pid in "${pids[@]:1}"; do end_pid "$pid"; done
  pids=("${pids[@]:0:1}")
done

((failures == 0)) || exit 1
echo "PASS: $name: on Wayland alone, beside X11 and by choice, each run to a draw and exit 0"
