#!/usr/bin/env bash
# The test scripts' virtual screens leave nothing behind: a script that starts Xvfb through
# the shared libraries (tests/window/lib.sh, tests/wine/lib.sh) and then ends, each way it
# can end, must leave no server running and no lock file or socket of its display. A lock
# left behind makes every later search for a free display go one number further up.
#
#   bash tests/scripts/x_leftovers_test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

failures=0
for tool in Xvfb xdotool ss; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: X leftovers: $tool is not installed (run bash scripts/install-deps.sh)"
    exit 1
  }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-x-leftovers.XXXXXX")
child=
trap '[[ -z $child ]] || kill -KILL "$child" 2>/dev/null; rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP

# The script under test: sources library $1, starts its Xvfb with starter $2, records the
# server's pid and display number in $3, then ends the way $4 says.
cat >"$scratch/script" <<'EOF'
#!/usr/bin/env bash
set -uo pipefail
lib=$1 starter=$2 record=$3 how=$4
name="X leftovers script"
source "$lib"
log_dir=$(dirname "$record")
case $starter in
  start_xvfb) start_xvfb 99 "$log_dir/xvfb.log" || fail "no Xvfb" ;;
  start_own_xvfb) start_own_xvfb "$log_dir" || fail "no Xvfb" ;;
esac
echo "$xvfb_pid ${display#:}" >"$record.new"
mv "$record.new" "$record"
case $how in
  exit) ;;
  # An X server that does not answer, as the display test makes one.
  stopped) kill -STOP "$xvfb_pid" ;;
  # A server that died at once leaves its lock and socket; the script removes them.
  killed) kill -KILL "$xvfb_pid" ;;
  # Ended from outside while it waits.
  signal)
    sleep 120 &
    pids+=("$!")
    wait "$!"
    ;;
esac
exit 0
EOF

alive() {
  local stat
  stat=$({ cat "/proc/$1/stat"; } 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}
recorded() { [[ -s $1 ]] || ! alive "$child"; }
child_ended() { ! alive "$child"; }
# shellcheck source=scripts/lib/wait_for.sh
source "$here/../../scripts/lib/wait_for.sh"

# library | starter | how the script ends
cases=(
  "tests/window/lib.sh|start_xvfb|exit"
  "tests/window/lib.sh|start_xvfb|stopped"
  "tests/window/lib.sh|start_xvfb|killed"
  "tests/window/lib.sh|start_xvfb|signal"
  "tests/wine/lib.sh|start_own_xvfb|exit"
  "tests/wine/lib.sh|start_own_xvfb|stopped"
  "tests/wine/lib.sh|start_own_xvfb|killed"
  "tests/wine/lib.sh|start_own_xvfb|signal"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r lib starter how <<<"$entry"
  label="${lib%/lib.sh} $starter, $how"
  run=$scratch/run
  rm -rf "$run"
  mkdir "$run"
  bash "$scratch/script" "$root/$lib" "$starter" "$run/record" "$how" >"$run/out" 2>&1 &
  child=$!
  problem=
  if ! wait_for 20 recorded "$run/record" || [[ ! -s $run/record ]]; then
    problem="the script started no Xvfb: $(cat "$run/out")"
  else
    read -r xvfb_pid number <"$run/record"
    [[ $how == signal ]] && kill -TERM "$child"
    wait_for 30 child_ended || problem="the script still runs 30 s later"
  fi
  if [[ -z $problem ]]; then
    lock=/tmp/.X$number-lock
    socket=/tmp/.X11-unix/X$number
    if alive "$xvfb_pid"; then
      problem="its Xvfb (pid $xvfb_pid) still runs"
    elif [[ $({ tr -d ' \n' <"$lock"; } 2>/dev/null) == "$xvfb_pid" ]]; then
      problem="$lock is left"
    # Another server may have taken the number since; then the socket is its own.
    elif [[ ! -e $lock && -e $socket && -z $(ss -Hxl "src $socket") ]]; then
      problem="$socket is left"
    fi
  fi
  kill -KILL "$child" 2>/dev/null
  wait "$child" 2>/dev/null
  child=
  if [[ -n $problem ]]; then
    echo "FAIL: X leftovers: $label: $problem"
    failures=$((failures + 1))
  else
    echo "ok: $label: no server, lock or socket of display :$number left"
  fi
done

((failures == 0)) || exit 1
echo "PASS: X leftovers: ${#cases[@]} ways a script with a virtual screen ends, nothing left each time"
