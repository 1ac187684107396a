# shellcheck shell=bash
# Sourced by the scripts that wait for something to happen: the run command's and the tests'.

# Runs a command until it succeeds, every 0.1 s, for at most $1 seconds; it runs at least
# once, however short the time.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
