#!/usr/bin/env bash
# Starting without a display that works: a display number with nothing there, a forwarded
# display whose SSH session is gone, an X server that does not answer (stopped), a Wayland
# display with no compositor (on its own, asked for beside an X display, and asked for
# first of two), a display system that is not there, and no display at all. Each time the
# program must print one line on stderr naming the display (or saying none is set) and
# what to do, and end with exit code 1: no abort, no core dump, no hang.
#
#   bash tests/window/display.sh <build-dir>
set -uo pipefail

name="display test"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
take_build_dir "$@"
need_tools xvfb Xvfb

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-display.XXXXXX")
scratch_dirs+=("$scratch")

# An X server that takes connections and never answers them.
start_xvfb 99 "$scratch/xvfb.log" || fail "could not start Xvfb on a free display"
kill -STOP "$xvfb_pid"
stopped=$display
nothing=:$(unused_display 200) || fail "no unused display number"

# name | what the line must name | environment of the run
cases=(
  "nothing on the display|$nothing|DISPLAY=$nothing"
  "forwarded display gone|localhost${nothing}|DISPLAY=localhost$nothing"
  "server does not answer|$stopped|DISPLAY=$stopped"
  "no Wayland compositor|wayland-lumivo-none|WAYLAND_DISPLAY=wayland-lumivo-none"
  "Wayland asked for beside an X display|wayland-lumivo-none|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-lumivo-none DISPLAY=$nothing"
  "a display system that is not there|lumivo-none|QT_QPA_PLATFORM=lumivo-none DISPLAY=$nothing"
  "Wayland first of two asked for|wayland-lumivo-none|QT_QPA_PLATFORM=wayland;xcb WAYLAND_DISPLAY=wayland-lumivo-none DISPLAY=$nothing"
  "no display at all|DISPLAY|"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r label named setting <<<"$entry"
  run=$scratch/run
  rm -rf "$run"
  mkdir -p "$run/home" "$run/runtime" "$run/cwd"
  chmod 700 "$run/runtime"
  # A core dump, should there be one, lands in the run's own folder.
  # shellcheck disable=SC2086 # $setting is zero or more VAR=value words
  (
    ulimit -c unlimited
    cd "$run/cwd" &&
      exec timeout 60 env -i PATH="$PATH" HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
        $setting "$program" >"$run/stdout" 2>"$run/stderr"
  )
  code=$?
  lines=$(wc -l <"$run/stderr")
  problem=
  if ((code == 124)); then
    problem="still running after 60 s"
  elif ((code != 1)); then
    problem="exit code $code, not 1"
  elif ((lines != 1)); then
    problem="$lines lines on stderr, not one"
  elif ! grep -qF -- "$named" "$run/stderr"; then
    problem="the line does not name $named"
  elif ! grep -q "Log in to the desktop" "$run/stderr"; then
    problem="the line does not say what to do"
  elif [[ -s $run/stdout || -n $(ls -A "$run/cwd") ]]; then
    problem="output on stdout or a file left in the working folder"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL: $name: $label: $problem; stderr:"
    sed 's/^/    /' "$run/stderr"
    failures=$((failures + 1))
  else
    echo "ok: $label: $(cat "$run/stderr")"
  fi
done

((failures == 0)) || exit 1
echo "PASS: $name: ${#cases[@]} ways of starting without a working display, one line and exit 1 each"
