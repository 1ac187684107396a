#!/usr/bin/env bash
# The program under address-space limits (ulimit -v), from where memory runs out during
# start-up to where there is plenty. At each limit a user's run: the roster's path typed
# into the file dialog, a draw started and stopped with Enter, Escape. Each run must either
# work (exit 0) or end with the line "Lumivo: Out of memory." and exit code 1; a run that
# is still going 30 s after its last step has hung, and any other end is a failure. Below
# some limit the system's loader cannot map the program's libraries and the program never
# starts (exit 127): such runs are counted apart. Limits run in parallel, each worker on a
# virtual screen of its own.
#
#   bash tests/window/memory.sh <build-dir>
set -uo pipefail

name="memory limit test"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
take_build_dir "$@"
need_tools "xvfb, xdotool" Xvfb xdotool

limits=(80000 85000 90000 95000 100000 $(seq 150000 50000 900000))
workers=6
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-memory.XXXXXX")
scratch_dirs+=("$scratch")

# One run at limit $1 on $DISPLAY: writes "<limit> <outcome> <detail>" to $2.
run_at() {
  local limit=$1 result=$2 run=$scratch/run-$1 pid win code outcome detail=
  mkdir -p "$run/home" "$run/runtime"
  chmod 700 "$run/runtime"
  (
    ulimit -v "$limit"
    exec env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
      "$program" >"$run/log" 2>&1
  ) &
  pid=$!
  pids+=("$pid")
  exited() { ! kill -0 "$pid" 2>/dev/null; }
  ended_or() { exited || "$@"; }
  # Each step waits until it can go on or the program has ended.
  local step=
  if wait_for 20 ended_or file_dialog_of "$pid" >/dev/null 2>&1 && ! exited; then
    xdo windowfocus "$(file_dialog_of "$pid")" 2>/dev/null
    sleep 0.3
    xdo type --delay 10 "$roster"
    xdo key Return
    step="file dialog"
    if wait_for 20 ended_or main_window_of "$pid" >/dev/null 2>&1 && ! exited; then
      win=$(main_window_of "$pid")
      xdo windowfocus "$win" 2>/dev/null
      sleep 0.3
      xdo key Return # start
      sleep 1
      xdo key Return # stop
      sleep 2.5
      xdo windowfocus "$win" 2>/dev/null
      xdo key Escape
      step="draw and Escape"
    fi
  fi
  if ! wait_for 30 exited 2>/dev/null; then
    outcome=hung
    detail="still running 30 s after ${step:-its start}"
    end_pid "$pid"
  else
    wait "$pid" 2>/dev/null
    code=$?
    last=$(tail -n 1 "$run/log")
    if ((code == 0)) && [[ $step == "draw and Escape" ]] && ! grep -q "Out of memory" "$run/log"; then
      outcome=worked
    elif ((code == 1)) && [[ $last == "Lumivo: Out of memory." ]]; then
      outcome=out-of-memory
    elif ((code == 127)) && grep -q "error while loading shared libraries" "$run/log"; then
      outcome=not-loaded
    else
      outcome=failed
      detail="exit code $code after ${step:-its start}; last line: $last"
    fi
  fi
  echo "$limit $outcome $detail" >>"$result"
}

# Worker $1 takes every ${workers}th limit from the $1th on, on a display of its own.
worker() {
  local index=$1 i
  pids=()
  scratch_dirs=()
  trap cleanup EXIT
  trap 'exit 1' INT TERM HUP
  start_xvfb $((100 + index * 7)) "$scratch/xvfb-$index.log" ||
    { echo "0 failed worker $index could not start Xvfb" >>"$scratch/results"; exit 1; }
  export DISPLAY=$display
  for ((i = index; i < ${#limits[@]}; i += workers)); do
    run_at "${limits[i]}" "$scratch/results"
  done
}

: >"$scratch/results"
for ((w = 0; w < workers; w++)); do
  worker "$w" &
  pids+=($!)
done
wait

failures=0
while read -r limit outcome detail; do
  case $outcome in
    worked | out-of-memory | not-loaded) echo "ok: ulimit -v $limit: $outcome" ;;
    *)
      echo "FAIL: $name: ulimit -v $limit: $outcome: $detail"
      sed 's/^/    /' "$scratch/run-$limit/log" 2>/dev/null | tail -5
      failures=$((failures + 1))
      ;;
  esac
done < <(sort -n "$scratch/results")
runs=$(wc -l <"$scratch/results")
((runs == ${#limits[@]})) || fail "$runs results for ${#limits[@]} limits"
((failures == 0)) || exit 1
echo "PASS: $name: $runs limits from ${limits[0]} to ${limits[-1]} kB, each worked or said it ran out of memory" \
  "($(grep -c ' worked' "$scratch/results") worked, $(grep -c ' out-of-memory' "$scratch/results") out of memory," \
  "$(grep -c ' not-loaded' "$scratch/results") not loaded)"
