#!/usr/bin/env bash
# Starts the built program. Without a graphical session it still shows the program: on a
# private virtual screen, served over VNC to this machine only, behind a password made for
# this run. The roster on that screen holds names and telephone numbers, so no other
# account of the machine may watch or drive it.
set -euo pipefail
exe=$1

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe"
fi

for tool in Xvfb x11vnc xauth mcookie xdotool ss; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: run bash scripts/install-deps.sh first." >&2
    exit 1
  }
done

# The X cookie, the VNC password and the servers' logs live in a folder only we can enter,
# removed at exit. The runtime folder is in memory; it may belong to another user after su.
umask 077
private=$(mktemp -d "${XDG_RUNTIME_DIR:-/nonexistent}/lumivo-screen.XXXXXX" 2>/dev/null ||
  mktemp -d "${TMPDIR:-/tmp}/lumivo-screen.XXXXXX")
auth=$private/xauthority
xvfb_pid=
vnc_pid=
app_pid=
display_number=
vnc_port=

# True while the process runs; a child that has ended stays a zombie until it is waited for.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}
# Ends one of our processes: politely, then for sure after 5 s.
stop() {
  local pid=$1
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    alive "$pid" || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Ours: the lock names our Xvfb. A server ended by force leaves its lock and socket behind.
remove_x_leftovers() {
  local n=$display_number
  [[ -n $n && -n $xvfb_pid ]] || return 0
  if [[ $({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null) == "$xvfb_pid" ]]; then
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  fi
}
cleanup() {
  trap '' INT TERM HUP
  stop "$app_pid"
  stop "$vnc_pid"
  stop "$xvfb_pid"
  remove_x_leftovers
  rm -rf "$private"
}
trap cleanup EXIT
# A signal ends the script (and so runs the cleanup) with the shell's usual status for it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck source=scripts/lib/wait_for.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wait_for.sh"

x_ours() {
  [[ $({ tr -d ' \n' <"/tmp/.X$1-lock"; } 2>/dev/null) == "$xvfb_pid" ]] &&
    DISPLAY=":$1" XAUTHORITY=$auth timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}
x_up_or_gone() { x_ours "$1" || ! alive "$xvfb_pid"; }

# A free display number: neither lock nor socket exists, and the server started on it owns
# its lock (another one may have taken the number a moment earlier). The cookie reaches
# xauth on its standard input, never on a command line that ps shows to others.
cookie=$(mcookie)
start_x() {
  local n
  for n in $(seq 90 150); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    : >"$auth"
    echo "add :$n . $cookie" | xauth -q -f "$auth" source -
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp -auth "$auth" >"$private/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display_number=$n
    if wait_for 10 x_up_or_gone "$n" && x_ours "$n"; then
      return 0
    fi
    stop "$xvfb_pid"
    remove_x_leftovers
    xvfb_pid=
    display_number=
  done
  return 1
}
start_x || {
  echo "Could not start a virtual screen (Xvfb) on a free display." >&2
  exit 1
}
display=:$display_number

# A one-time password of 8 letters and digits (VNC uses no more than 8 characters). x11vnc
# reads it from a file in the private folder, not from its command line.
random=$(head -c 48 /dev/urandom | base64 -w 0 | tr -d '+/=')
password=${random:0:8}
printf '%s\n' "$password" >"$private/vncpassword"

vnc_listening() {
  [[ $(ss -Hltnp "src 127.0.0.1:$1" 2>/dev/null) == *"pid=$vnc_pid,"* ]]
}
vnc_up_or_gone() { vnc_listening "$1" || ! alive "$vnc_pid"; }
# x11vnc listens on 127.0.0.1 only (no IPv6 either: a port it could get on [::1] alone would
# send a viewer of 127.0.0.1 to another program). A port any program listens on is skipped,
# and a port is reported only once ss shows our x11vnc bound to it.
start_vnc() {
  local port
  for port in $(seq 5900 5999); do
    [[ -n $(ss -Hltn "sport = :$port") ]] && continue
    XAUTHORITY=$auth x11vnc -display "$display" -rfbport "$port" -listen 127.0.0.1 -noipv6 \
      -localhost -passwdfile "$private/vncpassword" -forever -shared \
      >"$private/x11vnc.log" 2>&1 &
    vnc_pid=$!
    if wait_for 20 vnc_up_or_gone "$port" && vnc_listening "$port"; then
      vnc_port=$port
      return 0
    fi
    stop "$vnc_pid"
    vnc_pid=
  done
  return 1
}
start_vnc || {
  echo "Could not start the VNC server on a free port between 5900 and 5999:" >&2
  tail -n 5 "$private/x11vnc.log" >&2 || true
  exit 1
}

echo "No graphical session was found (no X display and no Wayland display), so Lumivo runs on a private virtual screen instead."
echo "  VNC address:  127.0.0.1:$vnc_port"
echo "  VNC password: $password   (for this run only)"
echo "Connect a VNC viewer on this machine (vncviewer 127.0.0.1::$vnc_port), or from another computer"
echo "through SSH: ssh -L 5900:127.0.0.1:$vnc_port $(id -un)@$HOSTNAME, then vncviewer 127.0.0.1::5900 there."
echo "Close Lumivo (or press Ctrl+C here) to stop; the virtual screen goes with it."

# In the background, so that a signal to this script is handled at once, not when the
# program ends. Its temporary files, and the toolkit's runtime folder when the session has
# none, go into the private folder too: a program ended by a signal cannot remove its own.
mkdir "$private/tmp"
DISPLAY=$display XAUTHORITY=$auth TMPDIR=$private/tmp "$exe" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
