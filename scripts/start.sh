#!/usr/bin/env bash
# Starts the built program. Without a graphical session it still shows the program: on a
# virtual screen, served over VNC to this machine only.
set -euo pipefail
exe=$1

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe"
fi

free_display() {
  for n in $(seq 90 150); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo "$n"; return; }
  done
  return 1
}
free_port() {
  for p in $(seq 5900 5999); do
    ss -ltn 2>/dev/null | awk '{print $4}' | grep -qE "[:.]$p\$" || { echo "$p"; return; }
  done
  return 1
}

display=$(free_display) || { echo "No free virtual display number was found." >&2; exit 1; }
port=$(free_port) || { echo "No free VNC port between 5900 and 5999 was found." >&2; exit 1; }
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
# -localhost: the viewer must run on this machine (or reach it through an SSH tunnel).
x11vnc -display ":$display" -localhost -rfbport "$port" -forever -shared -nopw -quiet \
  >/dev/null 2>&1 &
pids+=($!)

echo "No graphical session was found (no X display and no Wayland display), so Lumivo runs on a virtual screen instead."
echo "Connect a VNC viewer on this machine to 127.0.0.1:$port (for example: vncviewer 127.0.0.1::$port). Close Lumivo to stop."
DISPLAY=":$display" "$exe"
