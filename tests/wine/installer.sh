# shellcheck shell=bash
# The installer under Wine (sourced by the Windows test script, inside its Wine session):
# a silent install, checked by what it left on the disk and in the registry, not by exit
# codes (a stub that cannot start still ends with 0); then a silent uninstall, after which
# nothing of it may be left.
# The sourcing script sets `build`; the Wine library, `wine_lib_dir`.
# shellcheck disable=SC2154

installer_uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivo'
# The uninstall entry's value $1 as `reg query` prints it, "" without one.
uninstall_value() {
  in_background wine_text reg query "$installer_uninstall_key" /v "$1" 2>/dev/null |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
uninstall_key_gone() { ! in_background wine_run reg query "$installer_uninstall_key" >/dev/null 2>&1; }

installer_check() {
  local version_built
  version_built=$(project_version "$build")
  [[ -n $version_built ]] || fail "no project version in $build/CMakeCache.txt"
  local setup=$build/Lumivo-$version_built-setup.exe exe=$build/packaging/Lumivo.exe
  local folder="$WINEPREFIX/drive_c/Program Files/Lumivo"
  local shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumivo.lnk"
  local installed='C:\Program Files\Lumivo\Lumivo.exe'
  local scratch version publisher icon left link
  [[ -f $setup ]] || fail "no installer at $setup (target lumivo_installer)"
  scratch=$(mktemp -d -t lumivo-setup.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  # Wine would make a Linux menu entry in the home folder for each shortcut.
  local WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d
  export WINEDLLOVERRIDES

  in_background wine_run "$setup" /S >"$scratch/setup.log" 2>&1 || true
  [[ -f $folder/Lumivo.exe ]] || fail "the silent install left no $folder/Lumivo.exe"
  cmp -s "$exe" "$folder/Lumivo.exe" || fail "the installed Lumivo.exe differs from $exe"
  [[ -f $folder/Uninstall.exe ]] || fail "the silent install left no uninstaller"
  [[ -f $shortcut ]] || fail "no shortcut at $shortcut"
  link=$(python3 "$wine_lib_dir/shell_link.py" "$shortcut") || fail "unreadable shortcut $shortcut"
  [[ $link == "target=$installed"$'\n'"icon=$installed,0" ]] ||
    fail "the shortcut is not Lumivo.exe with its icon: $link"
  version=$(uninstall_value DisplayVersion)
  publisher=$(uninstall_value Publisher)
  icon=$(uninstall_value DisplayIcon)
  [[ $version == "$version_built" ]] || fail "the uninstall entry's DisplayVersion is \"$version\""
  [[ $publisher == "the Lumivo developers" ]] ||
    fail "the uninstall entry's Publisher is \"$publisher\""
  [[ $icon == "$installed,0" ]] ||
    fail "the uninstall entry's DisplayIcon is \"$icon\""

  # Run in place, the uninstaller cannot remove itself or its folder, and started from
  # there it copies itself away and returns at once. So a copy runs, told the folder by an
  # unquoted _?= that only a .bat passes through Wine unquoted, and waits to its end.
  cp "$folder/Uninstall.exe" "$scratch/Uninstall.exe"
  printf '@"%s" /S _?=C:\\Program Files\\Lumivo\r\n' "Z:${scratch//\//\\}\\Uninstall.exe" \
    >"$scratch/uninstall.bat"
  in_background wine_run cmd /c "Z:${scratch//\//\\}\\uninstall.bat" >"$scratch/uninstall.log" 2>&1 || true
  left=
  [[ -e $folder ]] && left+=" $folder"
  [[ -e $shortcut ]] && left+=" $shortcut"
  uninstall_key_gone || left+=" $installer_uninstall_key"
  [[ -z $left ]] || fail "the silent uninstall left:$left"
  echo "PASS: installer under Wine: /S put Lumivo.exe (same bytes as the build's) and the" \
    "uninstaller in Program Files, Lumivo.lnk in the Start menu (to Lumivo.exe, with its icon), the uninstall entry" \
    "(DisplayVersion $version, Publisher \"$publisher\", DisplayIcon); the silent uninstall" \
    "removed the files, the folder, the shortcut and the entry"
}
