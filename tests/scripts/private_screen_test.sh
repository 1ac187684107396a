#!/usr/bin/env bash
# The run command's virtual screen is private: scripts/start.sh without a display, started
# with a stand-in program that records the display and the cookie file it was given.
#
#   bash tests/scripts/private_screen_test.sh
#
# With port 5900 taken, checks that the printed address belongs to our x11vnc on 127.0.0.1,
# that nothing of the run listens beyond loopback, that VNC needs the printed password (the
# RFB handshake is spoken here), that an X client needs the cookie, and that neither secret
# shows on a command line. Then ends a run each way it can end (the program ends, SIGTERM,
# Ctrl+C, SIGHUP) and checks that no process, private folder, cookie, lock or temporary
# folder of the program is left. Without ss, start.sh must stop and say so rather than guess
# the port.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
start_sh=$(cd "$here/../.." && pwd)/scripts/start.sh

failed=
fail() {
  echo "FAIL: private screen: $*"
  failed=1
  exit 1
}

for tool in Xvfb x11vnc xauth xdotool ss openssl python3 setsid timeout od; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (run bash scripts/install-deps.sh)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-screen-test.XXXXXX")
group=    # the start.sh under test leads its own process group: it and all it started
listener= # what holds port 5900
xvfb_pid=
display_number=

# True while the process runs (a child of ours that ended is a zombie until waited for).
alive() {
  local stat
  stat=$({ cat "/proc/$1/stat"; } 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# The pids of every process in the process group $1.
group_processes() {
  local stat line pgrp pid
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    read -r _ _ pgrp _ <<<"${line##*) }"
    pid=${stat#/proc/}
    [[ $pgrp == "$1" ]] && echo "${pid%/stat}"
  done
  return 0
}

# Whatever happens, the run under test and the listener end here, by their ids.
cleanup() {
  local status=$?
  exec 3>&-
  # A command that failed under set -e ends the script without a word: say so.
  ((status == 0)) || [[ -n $failed ]] ||
    echo "FAIL: private screen: stopped by an unexpected error (status $status)"
  if [[ -n $group ]]; then
    kill -TERM -- "-$group" 2>/dev/null || true
    for _ in $(seq 50); do
      [[ -z $(group_processes "$group") ]] && break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
  fi
  # A server ended by force leaves its lock and socket behind.
  if [[ -n $display_number && -n $xvfb_pid ]] && ! alive "$xvfb_pid" &&
    [[ $({ tr -d ' \n' <"/tmp/.X$display_number-lock"; } 2>/dev/null) == "$xvfb_pid" ]]; then
    rm -f "/tmp/.X$display_number-lock" "/tmp/.X11-unix/X$display_number"
  fi
  if [[ -n $listener ]]; then
    kill "$listener" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
  fi
  # A start.sh that failed the test may leave the stand-in's temporary folder.
  local own_tmp
  own_tmp=$(sed -n 4p "$scratch/record" 2>/dev/null || true)
  [[ $own_tmp != */tmp.* || ! -d $own_tmp ]] || rm -rf "$own_tmp"
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# shellcheck source=scripts/lib/wait_for.sh
source "$here/../../scripts/lib/wait_for.sh"

# The stand-in for Lumivo: makes a temporary folder that, like the toolkit's, a signal
# leaves behind, records its pid, DISPLAY, XAUTHORITY and that folder, waits to be ended and
# then exits with 7, which start.sh must pass on.
cat >"$scratch/stand-in" <<EOF
#!/usr/bin/env bash
trap 'kill \$sleeper; exit 7' TERM
own_tmp=\$(mktemp -d)
printf '%s\n%s\n%s\n%s\n' "\$\$" "\${DISPLAY:-}" "\${XAUTHORITY:-}" "\$own_tmp" >"$scratch/record.new"
mv "$scratch/record.new" "$scratch/record"
sleep 120 &
sleeper=\$!
wait
EOF
chmod +x "$scratch/stand-in"

# Port 5900 is taken first, on 127.0.0.1 (unless something holds it already): the run must
# still print an address that its own x11vnc listens on.
listening_5900() { [[ -n $(ss -Hltn "sport = :5900") ]]; }
if ! listening_5900; then
  python3 -c 'import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # past TIME_WAIT of earlier runs
s.bind(("127.0.0.1", 5900))
s.listen()
time.sleep(120)' &
  listener=$!
  wait_for 10 listening_5900 || fail "could not take port 5900 for the test"
fi

started() {
  [[ -s $scratch/record ]] && grep -q '127\.0\.0\.1:[0-9]' "$scratch/out" && return 0
  alive "$group" || fail "start.sh ended before the program started: $(cat "$scratch/out")"
  return 1
}

# Starts start.sh with no display and reads what it printed and what the program was given.
# The signals a terminal can send must reach it as they would from a terminal: a background
# job of a script starts with SIGINT ignored, and under nohup every process starts with
# SIGHUP ignored (which a shell cannot trap again); env resets both.
launch() {
  rm -f "$scratch/record"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY \
    setsid env --default-signal=INT,HUP bash "$start_sh" "$scratch/stand-in" >"$scratch/out" 2>&1 &
  group=$!
  wait_for 30 started || fail "no address printed within 30 s: $(cat "$scratch/out")"

  port=$(sed -n 's/^ *VNC address: *127\.0\.0\.1:\([0-9][0-9]*\) *$/\1/p' "$scratch/out")
  password=$(sed -n 's/^ *VNC password: *\([^ ]*\).*$/\1/p' "$scratch/out")
  [[ -n $port ]] || fail "no 'VNC address: 127.0.0.1:<port>' line: $(cat "$scratch/out")"
  [[ -n $password ]] || fail "no 'VNC password:' line: $(cat "$scratch/out")"

  { read -r program_pid && read -r display && read -r xauthority && read -r program_tmp; } \
    <"$scratch/record"
  [[ $display =~ ^:[0-9]+$ ]] || fail "the program was given DISPLAY '$display'"
  display_number=${display#:}
  xvfb_pid=$({ tr -d ' \n' <"/tmp/.X$display_number-lock"; } 2>/dev/null) ||
    fail "no lock for display $display"
  [[ -n $xauthority ]] || fail "the program was started without XAUTHORITY"
  private=$(dirname "$xauthority")
  vnc_pid=$(ss -Hltnp "src 127.0.0.1:$port" | sed -n 's/.*"x11vnc",pid=\([0-9]*\),.*/\1/p')
  [[ -n $vnc_pid ]] || fail "no x11vnc listens on the printed 127.0.0.1:$port: $(ss -Hltnp "sport = :$port")"
}

# The VNC connection is on fd 3; bytes go both ways as hex, every read bounded.
rfb_read() { timeout 5 dd bs=1 count="$1" status=none <&3 | od -An -v -tx1 | tr -d ' \n'; }
unhex() { printf '%b' "$(sed 's/../\\x&/g' <<<"$1")"; }
rfb_send() { unhex "$1" >&3; }
# Opens a connection, agrees on RFB 3.8 and puts the security types offered in $types.
rfb_open() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "no VNC connection to 127.0.0.1:$port"
  local version count
  version=$(rfb_read 12)
  [[ $version == 524642203030332e* ]] || fail "the VNC server did not greet with RFB: '$version'"
  printf 'RFB 003.008\n' >&3
  count=$(rfb_read 1)
  [[ -n $count && $count != 00 ]] || fail "the VNC server offered no security type"
  types=$(rfb_read $((16#$count)))
}
# VNC authentication's key: the password's first 8 bytes, zero-padded, each bit-reversed.
vnc_key() {
  local i b c r key=
  for ((i = 0; i < 8; i++)); do
    c=0
    ((i < ${#1})) && printf -v c '%d' "'${1:i:1}"
    r=0
    for ((b = 0; b < 8; b++)); do ((r = (r << 1) | ((c >> b) & 1))); done
    printf -v key '%s%02x' "$key" "$r"
  done
  echo "$key"
}
# VNC authentication with password $1; its SecurityResult (00000000 is success) in $result.
vnc_login() {
  local challenge response
  rfb_open
  rfb_send 02
  challenge=$(rfb_read 16)
  [[ ${#challenge} == 32 ]] || fail "no 16-byte VNC challenge: '$challenge'"
  response=$(unhex "$challenge" |
    openssl enc -des-ecb -nopad -K "$(vnc_key "$1")" -provider legacy -provider default |
    od -An -v -tx1 | tr -d ' \n')
  rfb_send "$response"
  result=$(rfb_read 4)
  exec 3>&-
}

check_private() {
  # (c) The printed address is our x11vnc's, and the run listens on loopback only.
  local pgrp stat
  stat=$(cat "/proc/$vnc_pid/stat") || fail "x11vnc (pid $vnc_pid) is gone"
  read -r _ _ pgrp _ <<<"${stat##*) }"
  [[ $pgrp == "$group" ]] || fail "127.0.0.1:$port belongs to pid $vnc_pid, not to the run"
  local members sockets line
  members=" $(group_processes "$group" | tr '\n' ' ')"
  sockets=$(ss -Hltunp)
  while read -r line; do
    [[ -n $line ]] || continue
    for pid in $(grep -o 'pid=[0-9]*' <<<"$line" | cut -d= -f2); do
      [[ $members == *" $pid "* ]] || continue
      [[ $(awk '{print $5}' <<<"$line") == @(127.*|\[::1\]:*) ]] ||
        fail "a process of the run listens beyond loopback: $line"
    done
  done <<<"$sockets"

  # The private folder: ours alone, holding the cookie.
  [[ $(stat -c '%a %u' "$private") == "700 $(id -u)" ]] ||
    fail "the cookie's folder is not private: $(stat -c '%A %U' "$private")"
  local cookie
  cookie=$(xauth -f "$xauthority" list | awk '{print $3}')
  [[ -n $cookie ]] || fail "no cookie in $xauthority"

  # Neither secret on any command line, where ps shows it to every account.
  local f cmdlines=
  for f in /proc/[0-9]*/cmdline; do
    cmdlines+=$({ tr '\0' ' ' <"$f"; } 2>/dev/null || true)$'\n'
  done
  [[ $cmdlines != *"$password"* ]] || fail "the VNC password shows on a command line"
  [[ $cmdlines != *"$cookie"* ]] || fail "the X cookie shows on a command line"
  # x11vnc blanks a -passwd argument once it runs, too late: it must read the password
  # from a file.
  [[ $(tr '\0' ' ' <"/proc/$vnc_pid/cmdline") == *" -"@(passwdfile|rfbauth)" "* ]] ||
    fail "x11vnc does not read its password from a file: $(tr '\0' ' ' <"/proc/$vnc_pid/cmdline")"

  # (a) VNC: no "None" security, the password is needed, and the printed one works.
  rfb_open
  exec 3>&-
  [[ $types =~ ^(..)*02 ]] || fail "the VNC server does not offer VNC authentication (types $types)"
  [[ ! $types =~ ^(..)*01 ]] || fail "the VNC server offers security type None (types $types)"
  vnc_login "$password"
  [[ $result == 00000000 ]] || fail "the printed password was refused (result '$result')"
  # Another first character: a password that begins with x stays itself with an x put first.
  local other=x
  [[ ${password:0:1} == x ]] && other=y
  vnc_login "$other${password:1}"
  [[ $result != 00000000 ]] || fail "a wrong password was accepted"
  rfb_open
  rfb_send 01
  result=$(rfb_read 4)
  exec 3>&-
  [[ $result != 00000000 ]] || fail "a client that chose security type None was let in"

  # (b) X: a client without the cookie is refused, one with it is let in.
  : >"$scratch/no-cookie"
  if DISPLAY=$display XAUTHORITY=$scratch/no-cookie timeout 10 xdotool getdisplaygeometry \
    >/dev/null 2>&1; then
    fail "an X client without the cookie opened $display"
  fi
  DISPLAY=$display XAUTHORITY=$xauthority timeout 10 xdotool getdisplaygeometry >/dev/null ||
    fail "an X client with the cookie could not open $display"
  echo "private: 127.0.0.1:$port is x11vnc's (5900 taken), loopback only, password needed, cookie needed"
}

ended() { ! alive "$group"; }
group_empty() { [[ -z $(group_processes "$leader") ]]; }

# A minimal system has no ss (iproute2). start.sh must then say what to install and stop,
# not guess a port: it once printed 127.0.0.1:5900 while x11vnc had only [::1]:5900.
check_without_ss() {
  local bin=$scratch/bin-without-ss dir f dirs
  mkdir "$bin"
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    for f in "$dir"/*; do
      [[ -x $f && ${f##*/} != ss && ! -e $bin/${f##*/} ]] || continue
      ln -s "$f" "$bin/${f##*/}"
    done
  done
  rm -f "$scratch/record"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY PATH="$bin" \
    setsid bash "$start_sh" "$scratch/stand-in" >"$scratch/out" 2>&1 &
  group=$!
  wait_for 15 ended || fail "without ss: start.sh still runs 15 s later: $(cat "$scratch/out")"
  local status=0
  wait "$group" || status=$?
  leader=$group
  group=
  ((status != 0)) || fail "without ss: start.sh ended with status 0"
  ! grep -q 'VNC address' "$scratch/out" || fail "without ss: an address was printed: $(cat "$scratch/out")"
  grep -q 'ss.*install-deps' "$scratch/out" ||
    fail "without ss: start.sh did not say what is missing: $(cat "$scratch/out")"
  [[ ! -e $scratch/record ]] || fail "without ss: the program was started"
  wait_for 5 group_empty || fail "without ss: processes left"
  echo "without ss: start.sh stops and says what to install"
}
check_without_ss

# (d) Each way a run ends, and the status start.sh must end with.
endings=(
  "the program ends:program:7"
  "SIGTERM to start.sh:TERM:143"
  "Ctrl+C (SIGINT to its process group):INT:130"
  "SIGHUP to start.sh:HUP:129"
)
first=1
for ending in "${endings[@]}"; do
  IFS=: read -r what how expected <<<"$ending"
  launch
  if ((first)); then
    check_private
    first=0
  fi
  case $how in
    program) kill -TERM "$program_pid" ;;
    INT) kill -INT -- "-$group" ;;
    *) kill "-$how" "$group" ;;
  esac
  wait_for 15 ended || fail "$what: start.sh still runs 15 s later"
  status=0
  wait "$group" || status=$?
  # Reaped, so its id may go to a stranger: the cleanup must no longer signal it.
  leader=$group
  group=
  [[ $status == "$expected" ]] || fail "$what: start.sh ended with $status, not $expected"

  # The program's own children may take a moment to go after it.
  wait_for 5 group_empty || true
  left=$(group_processes "$leader")
  # While they run, the group's id is still theirs, so the cleanup may signal it again.
  if [[ -n $left ]]; then
    group=$leader
    fail "$what: processes left: $(for p in $left; do tr '\0' ' ' <"/proc/$p/cmdline"; echo; done)"
  fi
  for pid in "$program_pid" "$xvfb_pid" "$vnc_pid"; do
    ! alive "$pid" || fail "$what: pid $pid still runs"
  done
  [[ ! -e $private ]] || fail "$what: the private folder $private is left"
  [[ ! -e $xauthority ]] || fail "$what: the cookie file is left"
  [[ ! -e $program_tmp ]] || fail "$what: the program's temporary folder $program_tmp is left"
  [[ $({ tr -d ' \n' <"/tmp/.X$display_number-lock"; } 2>/dev/null) != "$xvfb_pid" ]] ||
    fail "$what: the lock of display $display is left"
  [[ -e /tmp/.X$display_number-lock || ! -e /tmp/.X11-unix/X$display_number ]] ||
    fail "$what: the socket of display $display is left"
  xvfb_pid=
  display_number=
  echo "ended by $what: status $status, nothing left"
done

echo "PASS: private screen: password, cookie, loopback, printed address, and clean ends (${#endings[@]} ways)"
