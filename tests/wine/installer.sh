# shellcheck shell=bash
# The installer under Wine (sourced by the Windows test script, inside its Wine session):
# a silent install, checked by what it left on the disk and in the registry, not by exit
# codes (a stub that cannot start still ends with 0); then a silent uninstall, after which
# nothing of it may be left; again beside a running Lumivo.exe, which then goes at Wine's
# restart; and the uninstaller by keys, asking to close a running Lumivo.
# The sourcing script sets `build`; the Wine library, `wine_lib_dir`.
# shellcheck disable=SC2154

installer_uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivo'
# The uninstall entry's value $1 as `reg query` prints it, "" without one.
uninstall_value() {
  in_background wine_text reg query "$installer_uninstall_key" /v "$1" 2>/dev/null |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
# Runs a copy of the installed uninstaller silently and waits for it; sets uninstall_code.
# Run in place, the uninstaller cannot remove itself or its folder, and started from there
# it copies itself away and returns at once. So a copy runs, told the folder by an
# unquoted _?= that only a .bat passes through Wine unquoted, and waits to its end.
uninstall_silently() {
  local scratch=$1
  cp "$WINEPREFIX/drive_c/Program Files/Lumivo/Uninstall.exe" "$scratch/Uninstall.exe"
  # The exit code as Windows gives it: a Unix exit status keeps only its low byte.
  printf '@"%s" /S _?=C:\\Program Files\\Lumivo\r\n@echo code=%%errorlevel%%\r\n' \
    "Z:${scratch//\//\\}\\Uninstall.exe" >"$scratch/uninstall.bat"
  in_background wine_text cmd /c "Z:${scratch//\//\\}\\uninstall.bat" >"$scratch/uninstall.log" 2>&1 || true
  uninstall_code=$(sed -n 's/^code=//p' "$scratch/uninstall.log")
}
# The files Windows is to remove or replace at its next restart.
pending_removals() {
  in_background wine_text reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null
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
  local scratch version publisher icon left link pending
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

  uninstall_silently "$scratch"
  left=
  [[ -e $folder ]] && left+=" $folder"
  [[ -e $shortcut ]] && left+=" $shortcut"
  uninstall_key_gone || left+=" $installer_uninstall_key"
  [[ -z $left ]] || fail "the silent uninstall left:$left"
  [[ $uninstall_code -eq 0 ]] || fail "the silent uninstall ended with $uninstall_code"

  # Installed again, and with Lumivo running, the silent uninstall removes what it can, leaves Lumivo.exe to
  # the next restart and says so by its exit code; Wine's restart then removes the rest.
  in_background wine_run "$setup" /S >"$scratch/setup.log" 2>&1 || true
  [[ -f $folder/Lumivo.exe ]] || fail "the second silent install left no $folder/Lumivo.exe"
  wine_run "$folder/Lumivo.exe" >"$scratch/lumivo.log" 2>&1 &
  await_open_dialog "$!"
  uninstall_silently "$scratch"
  [[ $uninstall_code -eq 3010 ]] ||
    fail "the silent uninstall beside a running Lumivo ended with $uninstall_code, not 3010 (done at restart)"
  [[ -f $folder/Lumivo.exe ]] || fail "the running Lumivo.exe was removed while it ran"
  pending=$(pending_removals)
  grep -qiF 'C:\Program Files\Lumivo\Lumivo.exe' <<<"$pending" ||
    fail "Lumivo.exe in use is not marked for removal at restart: \"$pending\""
  left=
  [[ -e $folder/Uninstall.exe ]] && left+=" $folder/Uninstall.exe"
  [[ -e $shortcut ]] && left+=" $shortcut"
  uninstall_key_gone || left+=" $installer_uninstall_key"
  [[ -z $left ]] || fail "the silent uninstall beside a running Lumivo left:$left"
  xdo key Escape
  wait_for 20 lumivo_gone || fail "Esc in the open dialog did not end Lumivo"
  in_background wine_run wineboot -r >/dev/null 2>&1 || fail "Wine did not restart"
  [[ ! -e $folder ]] || fail "after the restart $folder is still there: $(ls "$folder")"

  echo "PASS: installer under Wine: /S put Lumivo.exe (same bytes as the build's) and the" \
    "uninstaller in Program Files, Lumivo.lnk in the Start menu (to Lumivo.exe, with its icon), the uninstall entry" \
    "(DisplayVersion $version, Publisher \"$publisher\", DisplayIcon); the silent uninstall" \
    "removed the files, the folder, the shortcut and the entry (exit code 0); with Lumivo.exe running," \
    "it removed the rest, marked Lumivo.exe for removal at restart and ended with 3010; after Wine's restart the folder was gone"
}

# The uninstaller run as an organiser runs it, by keys, while Lumivo is open: its pages carry
# Lumivo's caption and branding, it asks to close Lumivo, and after Retry it removes
# everything and says so.
uninstaller_text() { read_control_text 'Lumivo Uninstall' "$1"; }
# The text of control $2 in the window captioned $1; empty when there is none.
read_control_text() {
  { wine_text "$build/tests/wine/window_reader.exe" text "$1" "$2" 2>/dev/null || true; } |
    sed -n 's/^text=//p'
}
# The smallest visible window named $1: a message box above its owner of the same name.
smallest_window() {
  local id best='' best_area='' area
  for id in $(xdo search --onlyvisible --name "$1"); do
    area=$(xdo getwindowgeometry --shell "$id" 2>/dev/null | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w*h}')
    ((area > 0)) || continue  # gone meanwhile
    if [[ -z $best_area ]] || ((area < best_area)); then best=$id best_area=$area; fi
  done
  echo "$best"
}
uninstaller_shown() { [[ -n $(xdo search --onlyvisible --name '^Lumivo Uninstall') ]]; }
uninstaller_asks() { [[ $(uninstaller_text 65535) == *"Lumivo is running"* ]]; }
uninstaller_done() { [[ $(uninstaller_text 1038) == "Lumivo was removed from this computer." ]]; }
uninstaller_gone() { ! kill -0 "$uninstaller_pid" 2>/dev/null; }

uninstaller_by_keys_check() {
  local folder="$WINEPREFIX/drive_c/Program Files/Lumivo" scratch window caption branding asked
  local done_text
  scratch=$(mktemp -d -t lumivo-unsetup.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  local WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d
  export WINEDLLOVERRIDES
  in_background wine_run "$build/Lumivo-$(project_version "$build")-setup.exe" /S \
    >"$scratch/setup.log" 2>&1 || true
  [[ -f $folder/Lumivo.exe ]] || fail "the silent install left no $folder/Lumivo.exe"
  wine_run "$folder/Lumivo.exe" >"$scratch/lumivo.log" 2>&1 &
  await_open_dialog "$!"
  local lumivo_dialog=$open_window

  cp "$folder/Uninstall.exe" "$scratch/Uninstall.exe"
  printf '@"%s" _?=C:\\Program Files\\Lumivo\r\n@echo code=%%errorlevel%%\r\n' \
    "Z:${scratch//\//\\}\\Uninstall.exe" >"$scratch/uninstall.bat"
  wine_text cmd /c "Z:${scratch//\//\\}\\uninstall.bat" >"$scratch/uninstall.log" 2>&1 &
  uninstaller_pid=$!
  wine_pids+=("$uninstaller_pid")
  wait_for 30 uninstaller_shown || fail "the uninstaller showed no window"
  window=$(smallest_window '^Lumivo Uninstall')
  caption=$(xdo getwindowname "$window")
  [[ $caption == "Lumivo Uninstall" ]] || fail "the uninstaller's caption is \"$caption\""
  branding=$(uninstaller_text 1028)
  [[ $branding == "Lumivo $(project_version "$build")" ]] ||
    fail "the uninstaller's pages say \"$branding\" at their foot"
  xdo windowfocus --sync "$window" || fail "the uninstaller took no focus"
  xdo key Return
  wait_for 20 uninstaller_asks || fail "the uninstaller did not ask to close the running Lumivo: \"$(uninstaller_text 65535)\""
  asked=$(uninstaller_text 65535)

  # Back to Lumivo, as by a click on its dialog's caption, and Esc there.
  xdo windowfocus --sync "$lumivo_dialog" || fail "Lumivo's open dialog took no focus"
  xdo mousemove --window "$lumivo_dialog" 300 10 click 1
  xdo key Escape
  wait_for 20 lumivo_gone || fail "Esc did not end Lumivo"
  window=$(smallest_window '^Lumivo Uninstall$')
  xdo windowfocus --sync "$window" || fail "the uninstaller's question took no focus"
  xdo key Return
  wait_for 30 uninstaller_done ||
    fail "after Retry the uninstaller's header says \"$(uninstaller_text 1038)\""
  done_text=$(uninstaller_text 1038)
  caption=$(xdo getwindowname "$(smallest_window '^Lumivo Uninstall')")
  [[ $caption == "Lumivo Uninstall" ]] || fail "the finished uninstaller's caption is \"$caption\""
  xdo windowfocus --sync "$(smallest_window '^Lumivo Uninstall$')" || true
  xdo key Return
  wait_for 20 uninstaller_gone || fail "Close did not end the uninstaller"
  [[ $(sed -n 's/^code=//p' "$scratch/uninstall.log") == 0 ]] ||
    fail "the uninstaller ended with $(cat "$scratch/uninstall.log")"
  [[ ! -e $folder ]] || fail "after Retry the uninstaller left $folder: $(ls "$folder")"
  echo "PASS: uninstaller under Wine, by keys, with Lumivo running: caption \"$caption\"," \
    "\"$branding\" at the foot; it asked \"$asked\"; Lumivo closed, Retry, \"$done_text\"," \
    "Close, exit code 0, the folder gone"
}

# The setup run by keys: Install on the folder page, then the finish page, with Lumivo's
# caption and branding, and without a "Run Lumivo" choice (it would run with the
# installer's administrator rights).
setup_text() { read_control_text 'Lumivo Setup' "$1"; }
setup_finished() { [[ $(setup_text 1201) == "Completing Lumivo Setup" ]]; }
setup_shown() { [[ -n $(xdo search --onlyvisible --name '^Lumivo Setup') ]]; }
setup_gone() { ! kill -0 "$setup_pid" 2>/dev/null; }

setup_by_keys_check() {
  local folder="$WINEPREFIX/drive_c/Program Files/Lumivo" window caption branding run
  local WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d
  export WINEDLLOVERRIDES
  wine_run "$build/Lumivo-$(project_version "$build")-setup.exe" >/dev/null 2>&1 &
  setup_pid=$!
  wine_pids+=("$setup_pid")
  wait_for 30 setup_shown || fail "the setup showed no window"
  window=$(smallest_window '^Lumivo Setup')
  xdo windowfocus --sync "$window" || fail "the setup took no focus"
  xdo key Return
  wait_for 30 setup_finished || fail "no finish page after Install: \"$(setup_text 1201)\""
  [[ -f $folder/Lumivo.exe ]] || fail "the setup by keys left no $folder/Lumivo.exe"
  window=$(smallest_window '^Lumivo Setup')
  caption=$(xdo getwindowname "$window")
  [[ $caption == "Lumivo Setup" ]] || fail "the finish page's caption is \"$caption\""
  branding=$(setup_text 1028)
  [[ $branding == "Lumivo $(project_version "$build")" ]] ||
    fail "the setup's pages say \"$branding\" at their foot"
  # The finish page's "Run" check box is control 1203.
  run=$(setup_text 1203)
  [[ -z $run ]] || fail "the finish page offers \"$run\""
  xdo windowfocus --sync "$window" || fail "the finish page took no focus"
  xdo key Return
  wait_for 20 setup_gone || fail "Finish did not end the setup"
  echo "PASS: setup under Wine, by keys: Install, then the finish page, captioned \"$caption\"," \
    "\"$branding\" at the foot, no choice to run Lumivo"
}
