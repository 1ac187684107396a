#!/usr/bin/env bash
# The program writes nothing, however it ends. Each run has a fresh home, temporary folder,
# XDG folders, runtime folder (set, unset, or naming one that is not there) and working
# folder; it chooses the roster by typing its path into the file dialog (so that the
# dialog has history to save), reaches the main window, draws one winner and copies the
# list to the clipboard (Ctrl+C), and ends one of five ways: Escape, SIGTERM (what a logout sends),
# SIGKILL, SIGSEGV, SIGABRT. The data folder holds a font that fontconfig has no cache for.
# Afterwards every one of those folders must be empty (but for that font), no font cache be
# made for it in the system's cache folder either, the roster byte for byte as it was with
# its modification time unchanged, and no helper program run (a stand-in dbus-launch on
# PATH notes any call).
#
#   bash tests/window/writes.sh <build-dir>
set -uo pipefail

name="writes-nothing test"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
take_build_dir "$@"
need_tools "xvfb, xdotool, xclip" Xvfb xdotool xclip

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-writes.XXXXXX")
scratch_dirs+=("$scratch")
start_xvfb 99 "$scratch/xvfb.log" || fail "could not start Xvfb on a free display"
export DISPLAY=$display

# The roster and the stand-in helper live outside the folders that are checked.
mkdir -p "$scratch/data" "$scratch/bin" "$scratch/calls"
roster=$scratch/data/roster.csv
printf 'No,Name,Chn Name\r\n1,Ann,\r\n2,,李娜\r\n3,Bo,\r\n' >"$roster"
touch -d '2020-01-02 03:04:05.123456789' "$roster"
cp -p "$roster" "$scratch/roster.orig"
cat >"$scratch/bin/dbus-launch" <<EOF
#!/bin/sh
echo "\$0 \$*" >>"$scratch/calls/dbus-launch"
exit 1
EOF
chmod +x "$scratch/bin/dbus-launch"
font=$(find /usr/share/fonts -name '*.ttf' -print -quit 2>/dev/null)
[[ -f $font ]] || fail "no font file under /usr/share/fonts (package fonts-liberation2)"

# Plays the user up to the main window, a draw of one and a copy of the list; "" on success, otherwise what went wrong.
drive() {
  local pid=$1 dialog
  wait_for 20 file_dialog_of "$pid" >/dev/null || { echo "no file dialog within 20 s"; return; }
  dialog=$(file_dialog_of "$pid") || { echo "the file dialog went away"; return; }
  xdo windowfocus "$dialog" 2>/dev/null
  sleep 0.3
  xdo type --delay 10 "$roster"
  sleep 0.2
  xdo key Return
  wait_for 20 main_window_of "$pid" >/dev/null || { echo "no main window within 20 s"; return; }
  # A winner, and the list copied out: the clipboard is the only place a copy goes.
  sleep 0.5
  xdo key Return
  sleep 0.5
  xdo key Return
  sleep 2.5
  xdo key Tab ctrl+c
  wait_for 10 list_copied || echo "Ctrl+C in the winners list copied nothing"
}
# The clipboard, which the running program holds, has the list's header line.
list_copied() { xclip -o -selection clipboard 2>/dev/null | head -n 1 | grep -q $'^No\tName\tChn Name\tTel\tClub$'; }

# One run: $1 how it ends, $2 "set", "unset" or "missing" (naming a folder that is not
# there, which must not be made) for XDG_RUNTIME_DIR. Sets `problem` to "" or to what went
# wrong.
run_once() {
  local ending=$1 runtime_mode=$2 run=$scratch/run pid code win expected
  problem=
  rm -rf "$run"
  mkdir -p "$run"/{home,tmp,config,cache,data/fonts,state,runtime,cwd}
  chmod 700 "$run/runtime"
  cp "$font" "$run/data/fonts/"
  # fontconfig names a folder's cache after the MD5 sum of its path.
  local font_cache
  font_cache=$(printf %s "$run/data/fonts" | md5sum | cut -d' ' -f1)
  local -a runtime_env=(XDG_RUNTIME_DIR="$run/runtime")
  [[ $runtime_mode == unset ]] && runtime_env=()
  [[ $runtime_mode == missing ]] && runtime_env=(XDG_RUNTIME_DIR="$run/runtime/missing")
  (
    # A core dump, should there be one, lands in the run's own working folder.
    ulimit -c unlimited
    cd "$run/cwd" &&
      exec env -i PATH="$scratch/bin:$PATH" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        HOME="$run/home" TMPDIR="$run/tmp" XDG_CONFIG_HOME="$run/config" \
        XDG_CACHE_HOME="$run/cache" XDG_DATA_HOME="$run/data" XDG_STATE_HOME="$run/state" \
        "${runtime_env[@]}" "$program" >"$run.log" 2>&1
  ) &
  pid=$!
  pids+=("$pid")
  problem=$(drive "$pid")
  if [[ -z $problem ]]; then
    case $ending in
      Escape)
        win=$(main_window_of "$pid")
        xdo windowfocus "$win" 2>/dev/null
        sleep 0.2
        xdo key Escape
        expected=0
        ;;
      *)
        kill -"$ending" "$pid"
        expected=$((128 + $(kill -l "$ending")))
        ;;
    esac
    exited() { ! kill -0 "$pid" 2>/dev/null; }
    # (stderr: the shell's own notice of a process killed by a signal)
    if wait_for 20 exited 2>/dev/null; then
      wait "$pid" 2>/dev/null
      code=$?
      ((code == expected)) || problem="exit code $code, not $expected"
    else
      problem="still running 20 s after $ending"
    fi
  fi
  end_pid "$pid"
  local left
  left=$(cd "$run" && find . -mindepth 2 ! -path ./data/fonts ! -path "./data/fonts/${font##*/}" |
    sort | tr '\n' ' ')
  [[ -n $left ]] && problem+="${problem:+; }left behind: $left"
  local cache
  for cache in /var/cache/fontconfig/"$font_cache"-*; do
    [[ -e $cache ]] || continue
    problem+="${problem:+; }a font cache was made: $cache"
    rm -f "$cache"
  done
  cmp -s "$roster" "$scratch/roster.orig" || problem+="${problem:+; }the roster changed"
  [[ $(stat -c %y "$roster") == $(stat -c %y "$scratch/roster.orig") ]] ||
    problem+="${problem:+; }the roster's modification time changed"
  if [[ -e $scratch/calls/dbus-launch ]]; then
    problem+="${problem:+; }a helper was started: $(head -1 "$scratch/calls/dbus-launch")"
    rm -f "$scratch/calls/dbus-launch"
  fi
}

failures=0
runs=0
for runtime_mode in set unset missing; do
  for ending in Escape TERM KILL SEGV ABRT; do
    runs=$((runs + 1))
    run_once "$ending" "$runtime_mode"
    if [[ -n $problem ]]; then
      echo "FAIL: $name: $ending, XDG_RUNTIME_DIR $runtime_mode: $problem"
      sed 's/^/    /' "$scratch/run.log" | head -20
      failures=$((failures + 1))
    else
      echo "ok: $ending, XDG_RUNTIME_DIR $runtime_mode: nothing written"
    fi
  done
done

((failures == 0)) || exit 1
echo "PASS: $name: $runs runs, each ended its own way, left every folder empty and the roster as it was"
