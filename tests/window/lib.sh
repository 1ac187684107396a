# shellcheck shell=bash
# Shared by the real-window scripts (sourced): virtual screens, bounded waits, the program's
# windows, and a cleanup that ends by pid whatever the script started.
#
# The sourcing script sets `name` (for messages) and may add pids to `pids` and folders to
# `scratch_dirs`; everything in them is ended or removed on exit, however the script ends.
# The virtual screens started here (`x_servers`) are ended after everything else, each so
# that it removes its lock and socket, and what a server that died anyway left is removed.

pids=()
scratch_dirs=()
x_servers=() # "pid display-number" of each X server started here

fail() {
  echo "FAIL: $name: $*"
  exit 1
}

# True while the process runs; a child that has ended stays a zombie until it is waited for.
alive() {
  local stat
  stat=$({ cat "/proc/$1/stat"; } 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# Ends one process by pid: TERM, then KILL if it is still there after $2 tenths of a second
# (default 5). A stopped process is let run again, or it would never see the TERM.
end_pid() {
  local pid=$1 tenths=${2:-5} i
  if alive "$pid"; then
    kill "$pid" 2>/dev/null
    kill -CONT "$pid" 2>/dev/null
    for ((i = 0; i < tenths; i++)); do
      alive "$pid" || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  return 0
}

# Ends the X server $1 of display number $2. On TERM it removes its lock and socket itself;
# one ended by force, or dead already, leaves them: the lock is ours while it names our
# server, and a server started without a lock (-displayfd) left a socket nothing listens on.
end_x_server() {
  local pid=$1 n=$2 lock=/tmp/.X$2-lock socket=/tmp/.X11-unix/X$2 owner
  end_pid "$pid" 50
  owner=$({ tr -d ' \n' <"$lock"; } 2>/dev/null)
  if [[ $owner == "$pid" ]]; then
    rm -f "$lock" "$socket"
  elif [[ -z $owner && -S $socket ]] && command -v ss >/dev/null &&
    [[ -z $(ss -Hxl "src $socket" 2>/dev/null) ]]; then
    rm -f "$socket"
  fi
}
end_x_servers() {
  local entry
  for entry in "${x_servers[@]}"; do
    # shellcheck disable=SC2086 # two words: pid and display number
    end_x_server $entry
  done
  x_servers=()
}

# The X servers last: the programs on them end first, and none is left without its screen.
cleanup() {
  local pid dir
  for pid in "${pids[@]}"; do end_pid "$pid"; done
  end_x_servers
  for dir in "${scratch_dirs[@]}"; do rm -rf "$dir"; done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The build folder, the script's one argument: sets `build` and `program` (the built
# Lumivo, which must be there) and `roster` (the example roster). Ends with the usage line
# when the argument is missing.
take_build_dir() {
  if [[ $# -ne 1 ]]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
  fi
  build=$(cd "$1" 2>/dev/null && pwd) || fail "no build folder $1"
  program=$build/app/Lumivo
  roster=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/examples/roster.csv
  [[ -x $program ]] || fail "no program at $program (build first)"
}

# Ends the test when a tool is missing: need_tools "<packages>" <tool>...
need_tools() {
  local packages=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (packages $packages)"
  done
}

# Every X client call is bounded, so a stuck server ends the test instead of hanging it.
xdo() { timeout 20 xdotool "$@"; }

# shellcheck source=scripts/lib/wait_for.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wait_for.sh"

# A display number that nothing uses: neither its lock file nor its socket exists.
unused_display() {
  local n
  for n in $(seq "${1:-99}" 250); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo "$n"; return 0; }
  done
  return 1
}

# Starts Xvfb on a free display from number $1 up; sets `display` (":N") and `xvfb_pid`, and
# adds the server to `x_servers`. Another run may take the same number a moment earlier, so
# the display counts as ours only when its lock holds our pid and it answers.
start_xvfb() {
  local n=$(( ${1:-99} - 1 )) log=$2
  display=
  xvfb_pid=
  while n=$(unused_display $((n + 1))); do
    Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb_pid=$!
    if wait_for 10 xvfb_up_or_gone "$n" && xvfb_ours "$n"; then
      display=:$n
      x_servers+=("$xvfb_pid $n")
      return 0
    fi
    end_x_server "$xvfb_pid" "$n"
  done
  return 1
}
xvfb_ours() {
  kill -0 "$xvfb_pid" 2>/dev/null &&
    [[ $({ tr -d ' \n' <"/tmp/.X$1-lock"; } 2>/dev/null) == "$xvfb_pid" ]] &&
    DISPLAY=":$1" timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}
xvfb_up_or_gone() { xvfb_ours "$1" || ! kill -0 "$xvfb_pid" 2>/dev/null; }

# The visible windows of process $1 on $DISPLAY whose WM_NAME matches $2, one id a line
# (xdotool takes a window that meets any one condition unless told --all).
windows_of() { xdo search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null; }
# The file dialog of process $1: its first visible window not named after the program.
file_dialog_of() {
  local id
  for id in $(windows_of "$1" '.'); do
    if [[ $(xdo getwindowname "$id" 2>/dev/null) != Lumivo ]]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# The main window of process $1: the one window named Lumivo once no other is left.
main_window_of() {
  local ids
  ids=($(windows_of "$1" '.'))
  ((${#ids[@]} == 1)) && [[ $(xdo getwindowname "${ids[0]}" 2>/dev/null) == Lumivo ]] &&
    echo "${ids[0]}"
}
