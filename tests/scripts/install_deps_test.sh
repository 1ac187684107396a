#!/usr/bin/env bash
# What scripts/install-deps.sh says and does when a package is missing, with stand-ins for
# dpkg-query (one package missing), apt-get (records what it was asked) and sudo: as root it
# installs; as a user it installs through sudo when sudo lets it, and otherwise names what
# is missing and the line to run as root, installs nothing and never claims to install.
#
#   bash tests/scripts/install_deps_test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
install_deps=$(cd "$here/../.." && pwd)/scripts/install-deps.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumivo-install-deps.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP
# A user other than root must reach the stand-ins too.
chmod 755 "$scratch"

missing=weston
# Every tool on PATH except those the stand-ins replace, and sudo, which only some cases have.
bin=$scratch/bin
mkdir "$bin"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for f in "$dir"/*; do
    case ${f##*/} in sudo | apt-get | dpkg-query) continue ;; esac
    [[ -x $f && ! -e $bin/${f##*/} ]] && ln -s "$f" "$bin/${f##*/}"
  done
done
mkdir "$scratch/stand-ins" "$scratch/sudo-allows" "$scratch/sudo-refuses"
cat >"$scratch/stand-ins/dpkg-query" <<EOF
#!/bin/sh
# The package is the last argument.
for p; do :; done
[ "\$p" = $missing ] && exit 1
printf 'install ok installed'
EOF
cat >"$scratch/stand-ins/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$scratch/apt-get.log"
EOF
cat >"$scratch/sudo-allows/sudo" <<'EOF'
#!/bin/sh
[ "$1" = -v ] && exit 0
exec "$@"
EOF
cat >"$scratch/sudo-refuses/sudo" <<'EOF'
#!/bin/sh
echo "Sorry, user may not run sudo." >&2
exit 1
EOF
chmod 755 "$scratch"/stand-ins/* "$scratch"/sudo-*/sudo "$scratch"/*/

# Runs install-deps.sh as $1 (root, or user: one that is not root) with the sudo of folder $2 (none: no
# sudo); sets `out` (stdout and stderr), `code` and `installed` (what apt-get was asked).
run_as() {
  local user=$1 sudo_dir=$2 path=$scratch/stand-ins:$bin
  [[ $sudo_dir == none ]] || path=$scratch/$sudo_dir:$path
  rm -f "$scratch/apt-get.log"
  install -m 666 /dev/null "$scratch/apt-get.log"
  local -a as=()
  [[ $user == user && $(id -u) -eq 0 ]] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  out=$(cd "$scratch" && env PATH="$path" "${as[@]}" bash "$install_deps" 2>&1)
  code=$?
  installed=$(grep ' install ' "$scratch/apt-get.log")
}

failures=0
# who | sudo | installs | what it must print
cases=(
  "root|none|yes|Installing: $missing"
  "user|none|no|sudo is not installed"
  "user|sudo-refuses|no|sudo does not let"
  "user|sudo-allows|yes|Installing: $missing"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r user sudo_dir installs says <<<"$entry"
  label="as $user, sudo: $sudo_dir"
  # A user that is not root: the one running the test, or nobody when that is root.
  if [[ $user == root && $(id -u) -ne 0 ]]; then
    echo "skip: $label: the test runs as $(id -un), not as root"
    continue
  elif [[ $user == user && $(id -u) -eq 0 ]] && ! command -v setpriv >/dev/null; then
    echo "skip: $label: the test runs as root, and without setpriv it cannot run as a user"
    continue
  fi
  run_as "$user" "$sudo_dir"
  problem=
  if [[ $out != *"Missing: $missing"* ]]; then
    problem="it does not say what is missing"
  elif [[ $out != *"$says"* ]]; then
    problem="it does not say \"$says\""
  elif [[ $installs == yes ]]; then
    ((code == 0)) || problem="exit code $code, not 0"
    [[ $installed == *"--no-install-recommends $missing" ]] ||
      problem="apt-get was not asked to install $missing: '$installed'"
  else
    ((code == 1)) || problem="exit code $code, not 1"
    [[ -z $installed ]] || problem="apt-get was asked to install: $installed"
    [[ $out != *"Installing: "* ]] || problem="it says it installs, and cannot"
    [[ $out == *"su -c 'apt-get update && apt-get install -y --no-install-recommends $missing'"* ]] ||
      problem="it does not give the line to run as root"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL: install-deps: $label: $problem; it printed:"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok: $label: $(tr '\n' ' ' <<<"$out" | cut -c1-100)"
  fi
done

((failures == 0)) || exit 1
echo "PASS: install-deps: what it says and installs, as root, without sudo, refused and allowed by sudo"
