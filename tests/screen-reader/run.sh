#!/usr/bin/env bash
# A draw run by keys alone, with the real screen reader listening: Orca on the
# accessibility bus of a virtual screen (Xvfb), speaking through Speech Dispatcher into a
# file instead of a sound card.
#
#   bash tests/screen-reader/run.sh <build-dir>
#
# Types the roster's path into the file dialog, sets Count to 3 with the arrows, starts,
# stops three times, reads the winners list, opens the About box from the window menu and
# closes Lumivo with Esc, checking after every key that Orca said what a blind organiser
# needs to hear. What Orca said stays in <build-dir>/screen-reader-test/spoken.txt (one
# utterance a line), its own log, as far as it was written, in orca.log.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
name="screen reader test"
# shellcheck source=tests/window/lib.sh
source "$here/../window/lib.sh"
# Failing, it shows the end of what Orca said, and what it printed.
fail() {
  echo "FAIL: $name: $*"
  if [[ -n ${out:-} && -f $out/spoken.txt ]]; then
    echo "--- what Orca said (last 40 lines):"
    tail -n 40 "$out/spoken.txt"
  fi
  if [[ -n ${out:-} && -s $out/orca.out ]]; then
    echo "--- what Orca printed (last 10 lines):"
    tail -n 10 "$out/orca.out"
  fi
  exit 1
}
take_build_dir "$@"
out=$build/screen-reader-test
need_tools "xvfb, xdotool, dbus-x11, orca, speech-dispatcher, util-linux" \
  Xvfb xdotool dbus-launch orca speech-dispatcher unshare
bus_launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $bus_launcher ]] || fail "no $bus_launcher (package at-spi2-core)"

rm -rf "$out"
mkdir -p "$out"
# Orca will not start while another Orca runs for the same user, which it looks for in the
# process list; one that runs is someone's screen reader, and not ours to end. Ours gets a
# process list of its own, in which it is the only process: a new process namespace, in a
# user namespace where it keeps the user's id.
alone=(unshare --user --map-current-user --pid --fork --mount-proc --kill-child)
"${alone[@]}" true 2>"$out/unshare.log" ||
  fail "cannot give Orca a process namespace of its own: $(cat "$out/unshare.log") (the kernel must let users make user namespaces: sysctl kernel.unprivileged_userns_clone=1, user.max_user_namespaces > 0)"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-reader.XXXXXX")

# The processes started here and theirs (the accessibility bus starts its registry).
descendants() {
  local pid child
  for pid in "$@"; do
    echo "$pid"
    for child in $(pgrep -P "$pid"); do
      descendants "$child"
    done
  done
}
# In place of the library's: the processes' own children go too.
cleanup() {
  local all pid
  all=$(descendants "${pids[@]}")
  for pid in $all; do
    kill "$pid" 2>/dev/null
  done
  sleep 0.3
  for pid in $all; do
    kill -9 "$pid" 2>/dev/null
  done
  end_x_servers
  rm -rf "$scratch"
}

start_xvfb 161 "$out/xvfb.log" || fail "could not start Xvfb on a free display"

# A session of its own: home, runtime folder, session bus, accessibility bus.
export DISPLAY=$display HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
unset XDG_CACHE_HOME XDG_STATE_HOME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
unset AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher/modules"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)" || fail "could not start a session bus"
pids+=("$DBUS_SESSION_BUS_PID")
"$bus_launcher" --launch-immediately >"$out/at-spi.log" 2>&1 &
pids+=($!)

# Speech Dispatcher's generic module writes every utterance to a file, one a line.
export SPOKEN=$out/spoken.txt
: >"$SPOKEN"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'EOF'
LogLevel 3
LogDir "default"
AudioOutputMethod "libao"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
DefaultLanguage "en"
EOF
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<'EOF'
GenericExecuteSynth "printf '%s\\n' \'$DATA\' >> $SPOKEN"
GenericCmdDependency "printf"
AddVoice "en" "MALE1" "en"
DefaultVoice "en"
EOF
speech-dispatcher --run-daemon --timeout 0 >"$out/speech-dispatcher.log" 2>&1
speechd=$XDG_RUNTIME_DIR/speech-dispatcher
wait_for 10 test -S "$speechd/speechd.sock" -a -s "$speechd/pid/speech-dispatcher.pid" ||
  fail "Speech Dispatcher did not start (see $out/speech-dispatcher.log)"
pids+=("$(cat "$speechd/pid/speech-dispatcher.pid")")

"${alone[@]}" orca --debug-file="$out/orca.log" >"$out/orca.out" 2>&1 &
pids+=($!)

# Lines Orca has said since mark (a line count of the file).
said_since() { tail -n +"$(($1 + 1))" "$SPOKEN"; }
mark() { wc -l <"$SPOKEN"; }
# Waits up to $2 seconds for a line since mark $1 that contains $3 (fixed text).
heard() { said_since "$1" | grep -qF -- "$2"; }
expect() {
  local since=$1 seconds=$2 text=$3
  wait_for "$seconds" heard "$since" "$text" || fail "Orca did not say \"$text\" ($4)"
}
# Presses keys, then waits until Orca said each expected text.
step() {
  local what=$1 keys=$2
  shift 2
  local since
  since=$(mark)
  # shellcheck disable=SC2086
  timeout 20 xdotool key --delay 80 $keys
  local text
  for text in "$@"; do
    expect "$since" 10 "$text" "$what"
  done
}

expect 0 20 "Screen reader on" "Orca starting"

env QT_QPA_PLATFORM=xcb "$program" >"$out/lumivo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

expect 0 20 "File name" "the file dialog"
timeout 20 xdotool type --delay 15 "$roster"
step "choosing the roster" Return "Lumivo dialog" "read only text"

step "Tab to the winners list" Tab "Winners" "table with 0 rows 5 columns"
step "Tab to Count" Tab "Count: 1 spin button"
step "Up" Up "2"
step "Up again" Up "3"
step "Tab to start" Tab "Start the draw"

since=$(mark)
step "Enter starts" Return "Draw started: 3 winners."
for pick in 1 2 3; do
  step "stop $pick" Return "Winner $pick of 3: "
  # Keys given while the winner is held are dropped: the next stop waits for the spin.
  sleep 2.5
done
expect "$since" 10 "Draw finished: 3 winners." "the draw's end"
sleep 1
draw=$(said_since "$since")
for pick in 1 2 3; do
  n=$(grep -cF "Winner $pick of 3: " <<<"$draw")
  ((n == 1)) || fail "winner $pick was said $n times"
done
# Nothing of the spin: every line of the draw is a key, a button, or an announcement.
others=$(grep -vE '^(return ?|notification (Draw started|Winner [1-3] of 3|Draw finished).*|.*push button\.|Stop: fix the winner\.|Start the draw\.)$' <<<"$draw")
[[ -z $others ]] || fail "Orca said more than the draw's announcements: $others"

step "Shift+Tab to Count" shift+Tab "Count: 3 spin button"
step "Shift+Tab to the winners list" shift+Tab "table with 3 rows 5 columns" "No: " "Chn Name: "
step "Down in the list" Down "No: " "Name: " "Tel: " "Club: "
step "Ctrl+C copies the list" ctrl+c "Winners copied: 3 rows."

step "Tab back to start" "Tab Tab" "Start the draw"
# Opened from the keyboard, the menu names its first item at once.
step "the window menu from a button" shift+F10 "Move"
step "leaving the menu" Escape "escape"
step "the window menu" alt+space "Move"
step "About" a "About Lumivo dialog Lumivo, Version 1.0" "2026 the Lumivo developers" "OK push button"
step "closing About" Return "Lumivo dialog" "Start the draw"

timeout 20 xdotool key Escape
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 10 exited || fail "Lumivo did not end within 10 s of Escape"
wait "$app_pid"
code=$?
((code == 0)) || fail "Lumivo ended with exit code $code (see $out/lumivo.log)"

echo "PASS: screen reader test: Orca announced the draw, its three winners once each, the table and the About box (transcript in $out/spoken.txt)"
