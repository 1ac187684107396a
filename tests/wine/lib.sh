# shellcheck shell=bash
# Shared by the scripts that run the Windows build under Wine (sourced): a fresh Wine prefix
# on a virtual screen of its own, and a cleanup that leaves nothing of either behind.
# Builds on the window scripts' library (pids, scratch_dirs, fail, wait_for, end_pid).
#
# The sourcing script sets `name` (for messages), calls start_wine, and may add the pids of
# processes it starts under Wine to `wine_pids`. On exit, however the script ends, those are
# ended, then this prefix's Wine server and every Wine process of the prefix, then the
# virtual screen; last the prefix is removed.

wine_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/window/lib.sh
source "$wine_lib_dir/../window/lib.sh"

wine_pids=()
wine_started=
# The version the build in folder $1 gives the packages (the project's, from its cache).
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
# Runs a Windows program: the cross build's own emulator, which refuses to run without a
# prefix.
wine_run() { "$wine_lib_dir/../../cmake/wine-run.sh" "$@"; }
# The same with the program's console output as Unix text: Windows ends its lines with CR LF.
wine_text() { wine_run "$@" | tr -d '\r'; }
# Runs a command in the background and waits for it. Wine may take Ctrl+C as a console event
# and carry on, and the script would wait for it; a background command never gets the
# signal, the wait ends at once, and the cleanup ends every Wine process of the prefix.
in_background() {
  "$@" &
  wait $!
}

stop_wine() {
  local pid
  for pid in "${wine_pids[@]}"; do end_pid "$pid"; done
  if [[ -n $wine_started ]]; then
    # This prefix's server only: WINEPREFIX names it.
    timeout 20 wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
  fi
}
# The window library's helpers are written for scripts without set -e.
trap 'set +e; stop_wine; cleanup' EXIT

# Starts Xvfb on a display number it picks itself (-displayfd), so no other run can take the
# number between the choice and the start. Sets `display` (":N") and `xvfb_pid`, adds the
# server to `x_servers`; logs into folder $1.
start_own_xvfb() {
  local dir=$1 number
  display=
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 10 xvfb_told_or_gone "$dir/display"
  number=$({ tr -d ' \n' <"$dir/display"; } 2>/dev/null)
  if [[ -z $number ]]; then
    end_pid "$xvfb_pid" 50
    return 1
  fi
  x_servers+=("$xvfb_pid $number")
  alive "$xvfb_pid" || return 1
  display=:$number
}
xvfb_told_or_gone() { [[ -s $1 ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; }

# Wine maps file names to the Unix side through the locale's character set: where that is
# not UTF-8 (a minimal system sets no LANG at all), no name beyond ASCII can be made. The
# character type then becomes C.UTF-8, which every Debian system has; the rest of the
# locale stays as it is, and LC_ALL, which overrides LC_CTYPE, is changed when it is set.
use_utf8_ctype() {
  [[ $(locale charmap 2>/dev/null) != UTF-8 ]] || return 0
  if [[ -n ${LC_ALL:-} ]]; then
    export LC_ALL=C.UTF-8
  else
    export LC_CTYPE=C.UTF-8
  fi
}

# A fresh prefix in a temporary folder, its server, and a screen for its windows. Exports
# WINEPREFIX, WINEDEBUG, TMPDIR and DISPLAY, and a UTF-8 character type, for everything the
# script runs afterwards.
start_wine() {
  need_tools "wine64 wine" wineserver
  need_tools xvfb Xvfb
  # The prefix, the screen's number and the logs, all removed at exit.
  local scratch
  scratch=$(mktemp -d -t lumivo-wine.XXXXXX) || fail "no temporary folder for the prefix"
  scratch_dirs+=("$scratch")
  # WINEDEBUG may be set to see what Wine reports; by default it says nothing.
  export WINEPREFIX=$scratch/prefix WINEDEBUG=${WINEDEBUG:--all}
  use_utf8_ctype
  # The server's socket folder goes to TMPDIR and stays after the server ends: here it goes
  # with the rest.
  export TMPDIR=$scratch/tmp
  mkdir "$WINEPREFIX" "$TMPDIR"
  start_own_xvfb "$scratch" || fail "could not start Xvfb: $(tail -n 5 "$scratch/xvfb.log")"
  export DISPLAY=$display
  wine_started=1
  wineserver -p || fail "wineserver did not start"
  if ! in_background wine_run wineboot -i >"$scratch/wineboot.log" 2>&1; then
    fail "the prefix could not be made: $(tail -n 5 "$scratch/wineboot.log")"
  fi
  # Without a window manager, managed windows have no caption and close slowly.
  in_background wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 || fail "could not set the X11 driver's Managed=N"
  in_background wine_text cmd /c echo ready >"$scratch/ready" 2>/dev/null
  [[ $(<"$scratch/ready") == ready ]] || fail "the prefix runs no program"
}
