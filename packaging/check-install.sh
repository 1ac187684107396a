#!/usr/bin/env bash
# Installs a build into a folder of its own build tree, laid out as the package lays it out
# under /usr, and checks what a desktop reads there: the program, the desktop entry, the
# AppStream data and the icons. Usage: check-install.sh <build-dir> <application-id>
# Exit 0 passed, 1 failed, 77 skipped (a validator is missing; the files were checked).
set -uo pipefail
build=$(cd "$1" && pwd) || exit 1
id=$2
root=$build/install-check
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

rm -rf "$root"
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$build/install-check.log" 2>&1; then
  cat "$build/install-check.log"
  echo "FAIL: cmake --install"
  exit 1
fi

usr=$root/usr
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
[[ -x $usr/bin/Lumivo ]] || fail "bin/Lumivo is missing or not executable"
[[ -f $desktop ]] || fail "share/applications/$id.desktop is missing"
[[ -f $metainfo ]] || fail "share/metainfo/$id.metainfo.xml is missing"

# Each icon a PNG of its folder's size: the width and height stand in the IHDR chunk.
for n in 16 24 32 48 256; do
  icon=$usr/share/icons/hicolor/${n}x${n}/apps/$id.png
  if [[ ! -f $icon ]]; then
    fail "icon ${n}x${n} is missing"
    continue
  fi
  magic=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [[ $magic == 89504e470d0a1a0a ]] || fail "icon ${n}x${n} is not a PNG"
  [[ $size == "${n}x${n}" ]] || fail "icon ${n}x${n} is $size"
done

# The entry starts the installed program and names the installed icon; the AppStream data
# launches that entry.
if [[ -f $desktop ]]; then
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [[ -x $usr/bin/${exec_line%% *} ]] || fail "Exec=$exec_line is not an installed program"
  grep -qx "Icon=$id" "$desktop" || fail "the entry does not name the icon $id"
fi
if [[ -f $metainfo ]]; then
  grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream data does not launch $id.desktop"
fi

missing=()
if command -v desktop-file-validate >/dev/null; then
  if [[ -f $desktop ]]; then
    echo "+ desktop-file-validate share/applications/$id.desktop"
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
  fi
else
  missing+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
  if [[ -f $metainfo ]]; then
    # The homepage is not fetched.
    echo "+ appstreamcli validate --no-net share/metainfo/$id.metainfo.xml"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  fi
else
  missing+=(appstreamcli)
fi

if ((fails > 0)); then
  echo "FAIL: $fails check(s) of the installed files failed"
  exit 1
fi
if ((${#missing[@]} > 0)); then
  echo "SKIP: ${missing[*]} not installed (packages desktop-file-utils, appstream); the files themselves passed"
  exit 77
fi
echo "PASS: the install tree has the program, a valid desktop entry and AppStream data, and the icons"
