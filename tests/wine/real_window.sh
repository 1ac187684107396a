# shellcheck shell=bash
# The real Lumivo.exe under Wine, as an organiser uses it (sourced by the Windows test
# script, inside its Wine session): the open dialog takes a typed roster path, the main
# window comes, Enter starts and Enter stops, the winner is read back from outside the way
# another Windows program can, Esc ends it with exit code 0. The screen is kept as
# real-window.png in the build folder. long_path_check does the same with a roster path
# longer than 260 characters; chinese_readout_check looks at the readout's pixels for a
# Chinese name.
#
# real_window_check [folder]: with a folder, the Lumivo.exe in it is started there, as a
# double-click in Explorer starts it, and the full path of the examples\roster.csv beside
# it goes into the open dialog through WM_SETTEXT, since xdotool cannot type every letter;
# the screen is kept as portable-window.png.
# The sourcing script sets `build`; the Wine library, `wine_lib_dir`.
# shellcheck disable=SC2154

# Lumivo's window, read by tests/wine/window_reader.exe.
read_lumivo() { wine_text "$build/tests/wine/window_reader.exe" 2>/dev/null; }
open_dialog_shown() { open_window=$(xdo search --onlyvisible --name '^Open$' | head -n 1) && [[ -n $open_window ]]; }
main_window_shown() { main_window=$(xdo search --onlyvisible --name '^Lumivo$' | head -n 1) && [[ -n $main_window ]]; }
has_rows() { [[ $(read_lumivo | grep '^rows=') == "rows=$1" ]]; }
lumivo_gone() { ! kill -0 "$lumivo_pid" 2>/dev/null; }

# Chinese names need a face that has them: the prefix's interface faces, and Arial, the
# readout's, get WenQuanYi Micro Hei as their fallback, as Windows links its own CJK faces
# to them. Arial is no installed face here (Wine draws it with Liberation Sans), and a link
# for a face that is not installed stands for it whole: the readout's Latin letters are
# WenQuanYi's too under this prefix.
link_cjk_fonts() {
  local font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc face
  [[ -z ${cjk_fonts_linked:-} ]] || return 0
  [[ -f $font ]] || fail "no $font (package fonts-wqy-microhei)"
  cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "Arial"; do
    in_background wine_run reg add \
      'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 ||
      fail "could not link the CJK font to $face"
  done
  cjk_fonts_linked=1
}

focus_is() { [[ $(read_lumivo | grep '^focus=') == "focus=$1" ]]; }
# Tab until the control with id $1 has the focus.
tab_to() {
  for _ in 1 2 3 4 5 6 7; do
    focus_is "$1" && return 0
    xdo key Tab
  done
  focus_is "$1"
}

# The clipboard's text as a second Windows program reads it, TAB, CR and LF written \t, \r
# and \n; and what a copy of the winners list must give: the headings, then every row's
# cells, each line ended CR LF.
clipboard() { wine_text "$build/tests/wine/window_reader.exe" clipboard 2>/dev/null | sed -n 's/^clipboard=//p'; }
clear_clipboard() { wine_run "$build/tests/wine/window_reader.exe" clear-clipboard >/dev/null 2>&1 || fail "could not empty the clipboard"; }
list_as_copied() {
  local text='No\tName\tChn Name\tTel\tClub\r\n' row
  while IFS= read -r row; do
    text+="${row//|/\\t}\\r\\n"
  done < <(read_lumivo | sed -n 's/^row=//p')
  printf '%s' "$text"
}
clipboard_holds() { [[ $(clipboard) == "$1" ]]; }

# Ctrl+C in the winners list, then the window menu's "Copy winners" (the entry above About),
# each put the whole list on the clipboard, where another program reads it.
copy_winners_check() {
  local expected
  expected=$(list_as_copied)
  clear_clipboard
  tab_to 1009 || fail "Tab never reached the winners list: $(read_lumivo | grep focus=)"
  xdo key ctrl+c
  wait_for 10 clipboard_holds "$expected" ||
    fail "Ctrl+C in the winners list left \"$(clipboard)\" on the clipboard, not \"$expected\""
  clear_clipboard
  xdo key alt+space
  sleep 0.5
  xdo key Up Up Return
  wait_for 10 clipboard_holds "$expected" ||
    fail "Copy winners in the window menu left \"$(clipboard)\" on the clipboard, not \"$expected\""
  echo "PASS: Lumivo.exe under Wine: Ctrl+C in the winners list and the window menu's Copy winners each put on the clipboard, as another program reads it: $expected"
}
about_shown() { xdo search --onlyvisible --name '^About Lumivo$' >/dev/null; }
about_gone() { ! about_shown; }

# Lumivo's controls and announcements as a screen reader reads them, by
# tests/wine/accessible_reader.exe.
read_accessible() { wine_text "$build/tests/wine/accessible_reader.exe" controls 2>/dev/null; }
listening() { grep -q '^listening' "$1"; }
listener_done() { ! kill -0 "$listener_pid" 2>/dev/null; }

# What the controls tell a screen reader, the count field showing 3: the list's name, the
# buttons' purpose, the count as a spin button with its value, the edits named by their labels.
controls_told() {
  local seen told id piece
  seen=$(read_accessible)
  # Control id, then what its line holds. Wine's own objects give list views and buttons
  # the role "client"; the roles checked are those the program gives or the labels' edits.
  for told in "1000 role=42:" "1000 |name=Name：|description=|" "1009 |name=Winners|" \
    "1010 |role=52:" "1010 |name=Count:|description=|value=3" \
    "1 |name=开始Lumivo|description=Start the draw|" "3 |name=结束|description=Stop: fix the winner|" \
    "2 |name=关闭|description=Close Lumivo|"; do
    id=${told%% *}
    piece=${told#* }
    grep "^control=$id|" <<<"$seen" | grep -qF -- "$piece" ||
      fail "a screen reader is not told \"$piece\" of control $id: $seen"
  done
  echo "PASS: Lumivo.exe under Wine, read through MSAA from another process: the list is \"Winners\", the buttons carry their descriptions, Count is a spin button of value 3, the edits are named by their labels"
}

# Starts a listener for $1 announcements; its output goes to file $2 as it comes, in
# Windows' lines (a pipe through tr would hold it back until the end).
start_listener() {
  wine_run "$build/tests/wine/accessible_reader.exe" listen "$1" 60 >"$2" 2>/dev/null &
  listener_pid=$!
  wine_pids+=("$listener_pid")
  wait_for 30 listening "$2" || fail "the announcement listener did not start: $(cat "$2")"
}

# The listener in file $1 heard each announcement of a draw of three once, with its text:
# the start, each winner of the list (in any order: Wine may deliver events out of order),
# the end.
draw_of_three_heard() {
  local heard=$1 expected number person chinese
  wait_for 30 listener_done || fail "the listener heard too little: $(cat "$heard")"
  expected=$(
    echo "announcement=Draw started: 3 winners."
    echo "announcement=Draw finished: 3 winners."
    local place=0
    while IFS="|" read -r number person chinese _; do
      place=$((place + 1))
      echo "announcement=Winner $place of 3: $number ${person:-$chinese}."
    done < <(read_lumivo | sed -n 's/^row=//p')
  )
  [[ $(tr -d '\r' <"$heard" | grep '^announcement=' | sort) == "$(sort <<<"$expected")" ]] ||
    fail "a screen reader heard \"$(tr '\r\n' '  ' <"$heard")\", not \"$(tr '\n' ' ' <<<"$expected")\""
  echo "PASS: Lumivo.exe under Wine, heard through MSAA live-region events, one for the start, each winner and the end, each with its text: $(tr -d "\r" <"$heard" | sed -n "s/^announcement=//p" | paste -sd "|")"
}

# The announcement as UI Automation reads it, after a draw of three: the last text, a text
# control (50020), assertive (2).
announcement_automated() {
  local seen expected
  seen=$(wine_text "$build/tests/wine/accessible_reader.exe" automation 2>/dev/null) || true
  expected=$'name=Draw finished: 3 winners.\ntype=50020\nlive=2'
  [[ $seen == "$expected" ]] || fail "UI Automation reads the announcement as \"$seen\""
  echo "PASS: Lumivo.exe under Wine, its announcement through UI Automation: the last text, a text control, assertive"
}

# By keys alone: the count field (Tab from wherever the focus is), 3, Enter to start a new
# draw, Enter for each of its winners; the copy of the list (Ctrl+C, then the window menu's
# Copy winners); then the caption's system menu (Alt+Space), its last entry, About Lumivo.
three_more_and_the_about_box() {
  local numbers heard=$1
  xdo windowfocus --sync "$main_window" || fail "the main window took no focus"
  tab_to 1010 || fail "Tab never reached the count field: $(read_lumivo | grep focus=)"
  xdo key End BackSpace BackSpace BackSpace
  xdo type 3
  controls_told
  start_listener 5 "$heard"
  xdo key Return
  # A new draw starts a new list of winners.
  for numbers in 1 2 3; do
    sleep 0.5
    xdo key Return
    wait_for 10 has_rows "$numbers" ||
      fail "winner $numbers of 3 did not come: $(read_lumivo | tr '\n' ' ')"
  done
  numbers=$(read_lumivo | sed -n 's/^row=\([^|]*\)|.*/\1/p' | sort -u | wc -l)
  [[ $numbers -eq 3 ]] || fail "the three winners are not three participants: $(read_lumivo)"
  draw_of_three_heard "$heard"
  announcement_automated
  copy_winners_check

  xdo key alt+space
  sleep 0.5
  xdo key Up Return
  wait_for 10 about_shown || fail "Alt+Space, then its last entry, showed no About box"
  xdo key Return
  wait_for 10 about_gone || fail "Enter did not close the About box"
  echo "PASS: Lumivo.exe under Wine, keys only: count 3, Enter and three stops gave three different winners; Alt+Space's About Lumivo... opened the About box, Enter closed it"
}

# The steps every run of Lumivo.exe here shares. Lumivo has been started in the background with
# pid $1: waits for its open dialog and gives it the keyboard.
await_open_dialog() {
  lumivo_pid=$1
  wine_pids+=("$lumivo_pid")
  wait_for 60 open_dialog_shown || fail "the open dialog did not appear"
  xdo windowfocus --sync "$open_window" || fail "the open dialog took no focus"
}
# Types roster path $1 into the open dialog, as a user does, and waits for the main window.
open_roster_by_keys() {
  xdo type --delay 10 "$1"
  xdo key Return
  wait_for 30 main_window_shown || fail "the main window did not appear after $1"
}
# Enter to start a draw of one and Enter to stop it, on the main window; the winner is held
# on screen for 2 s, then joins the list. $1 says what failed when no winner came.
draw_one_winner() {
  xdo windowfocus --sync "$main_window" || fail "the main window took no focus"
  xdo key Return
  sleep 0.5
  xdo key Return
  wait_for 10 has_rows 1 || fail "$1: $(read_lumivo | tr '\n' ' ')"
}
# Esc on the main window must end Lumivo; sets lumivo_code to its exit code.
end_lumivo_by_esc() {
  xdo windowfocus --sync "$main_window" || true
  xdo key Escape
  # Without a window manager, X may hand over the focus before Wine has taken it in, and
  # the key goes nowhere (seen about once in four full runs): then Esc is pressed again, as
  # a user would, and the log says so.
  if ! wait_for 10 lumivo_gone; then
    echo "note: the first Esc did not end Lumivo ($(read_lumivo | grep -E '^(focus|rows)=' | tr '\n' ' ')); pressing it again"
    xdo windowfocus --sync "$main_window" || true
    xdo key Escape
  fi
  wait_for 20 lumivo_gone || fail "Esc did not end Lumivo"
  lumivo_code=0
  wait "$lumivo_pid" || lumivo_code=$?
}

real_window_check() {
  local folder=${1:-} scratch path seen readout row number winner chinese roster=examples/roster.csv
  local what="Lumivo.exe under Wine" screen=real-window.png entered="typed path" window_reader
  need_tools xdotool xdotool
  need_tools imagemagick import
  scratch=$(mktemp -d -t lumivo-real.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  link_cjk_fonts
  if [[ -n $folder ]]; then
    roster=$folder/examples/roster.csv
    what="the portable Lumivo.exe under Wine, started in its folder"
    screen=portable-window.png
    entered="its folder's roster path set in the dialog"
    # Started by a name relative to its folder, as Explorer starts it there.
    (cd "$folder" && exec "$wine_lib_dir/../../cmake/wine-run.sh" ./Lumivo.exe) \
      >"$scratch/lumivo.log" 2>&1 &
  else
    cp examples/roster.csv "$scratch/roster.csv"
    # Wine's drive Z: is the Unix root.
    path="Z:${scratch//\//\\}\\roster.csv"
    wine_run "$build/app/Lumivo.exe" >"$scratch/lumivo.log" 2>&1 &
  fi
  await_open_dialog "$!"
  if [[ -n $folder ]]; then
    window_reader=$(cd "$(dirname "$build/tests/wine/window_reader.exe")" && pwd)/window_reader.exe
    path=$(cd "$folder" && wine_text "$window_reader" name 'examples\roster.csv' 2>/dev/null) ||
      fail "could not name the roster in the open dialog: $path"
    path=${path#name=}
    xdo key Return
    wait_for 30 main_window_shown || fail "the main window did not appear after $path"
  else
    open_roster_by_keys "$path"
  fi
  has_rows 0 || fail "rows before the draw: $(read_lumivo)"

  draw_one_winner "no winner in the list"
  seen=$(read_lumivo)
  readout=$(sed -n 's/^readout=//p' <<<"$seen")
  row=$(sed -n 's/^row=//p' <<<"$seen")
  IFS='|' read -r number winner chinese _ <<<"$row"
  # The readout gives the Chinese name of a participant without a name.
  [[ -n $number && $readout == "$number ${winner:-$chinese}" ]] ||
    fail "the readout shows \"$readout\", the winner's row is \"$row\""
  grep -q "^$number,$winner," "$roster" || fail "the winner $number $winner is not on the roster"
  import -window root "$build/$screen" 2>/dev/null || true
  [[ -n $folder ]] || three_more_and_the_about_box "$scratch/heard"

  end_lumivo_by_esc
  [[ $lumivo_code -eq 0 ]] || fail "Lumivo ended with exit code $lumivo_code"
  echo "PASS: $what: $entered, window, Enter, Enter: \"$readout\" won, Esc, exit 0"
}

# A roster deeper than the old 260-character limit on paths: typed into the open dialog, it
# opens, a draw takes a winner from it, and Esc ends Lumivo with exit code 0.
long_path_check() {
  local scratch deep path seen row number part
  scratch=$(mktemp -d -t lumivo-long.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  link_cjk_fonts
  deep=$scratch
  for part in first second third; do
    deep+=/${part}-$(printf 'folder%.0s' {1..14})
  done
  mkdir -p "$deep"
  cp examples/roster.csv "$deep/roster.csv"
  path="Z:${deep//\//\\}\\roster.csv"
  ((${#path} > 260)) || fail "the long path is only ${#path} characters"
  wine_run "$build/app/Lumivo.exe" >"$scratch/lumivo.log" 2>&1 &
  await_open_dialog "$!"
  open_roster_by_keys "$path"
  draw_one_winner "no winner from the roster at ${#path} characters"
  seen=$(read_lumivo)
  row=$(sed -n 's/^row=//p' <<<"$seen")
  IFS='|' read -r number _ <<<"$row"
  grep -q "^$number," "$deep/roster.csv" || fail "the winner's row \"$row\" is not on the roster"
  end_lumivo_by_esc
  [[ $lumivo_code -eq 0 ]] || fail "Lumivo ended with exit code $lumivo_code after the long path"
  echo "PASS: Lumivo.exe under Wine: a roster path of ${#path} characters typed into the open dialog opened; a draw took winner $number from it; Esc, exit 0"
}

# The readout of a participant with a Chinese name only, in its 60-point face: drawn as
# glyphs, not as the boxes a face without those letters shows. Two such participants with
# the same number are drawn one after the other; boxes would make both readouts the same
# picture, glyphs make them differ. The first is kept as chinese-readout.png in the build
# folder.
readout_picture() {
  local box
  box=$(read_lumivo | sed -n 's/^readout_box=//p')
  [[ $box =~ ^(-?[0-9]+),(-?[0-9]+),([0-9]+x[0-9]+)$ ]] || fail "no readout box: \"$box\""
  import -window root -crop "${BASH_REMATCH[3]}+${BASH_REMATCH[1]}+${BASH_REMATCH[2]}" +repage "$1" ||
    fail "no picture of the readout"
}
chinese_readout_check() {
  local scratch first second differing
  scratch=$(mktemp -d -t lumivo-cjk.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  link_cjk_fonts
  printf 'No,Name,Chinese name,Tel,Marker,Club\n8,,张伟,,,\n8,,李娜,,,\n' >"$scratch/roster.csv"
  wine_run "$build/app/Lumivo.exe" >"$scratch/lumivo.log" 2>&1 &
  await_open_dialog "$!"
  open_roster_by_keys "Z:${scratch//\//\\}\\roster.csv"
  draw_one_winner "no winner among the Chinese names"
  first=$(read_lumivo | sed -n 's/^readout=//p')
  readout_picture "$scratch/first.png"
  # The second draw starts a new list with the one participant left.
  draw_one_winner "no winner among the Chinese names"
  second=$(read_lumivo | sed -n 's/^readout=//p')
  readout_picture "$scratch/second.png"
  [[ "$first|$second" == "8 张伟|8 李娜" || "$first|$second" == "8 李娜|8 张伟" ]] ||
    fail "the readouts were \"$first\" and \"$second\""
  differing=$(compare -metric AE "$scratch/first.png" "$scratch/second.png" null: 2>&1) || true
  [[ $differing =~ ^[0-9]+$ ]] || fail "could not compare the readouts: $differing"
  cp "$scratch/first.png" "$build/chinese-readout.png"
  ((differing > 200)) ||
    fail "\"$first\" and \"$second\" look the same in the readout ($differing pixels differ): boxes, not glyphs"
  end_lumivo_by_esc
  [[ $lumivo_code -eq 0 ]] || fail "Lumivo ended with exit code $lumivo_code"
  echo "PASS: Lumivo.exe under Wine: the readouts \"$first\" and \"$second\" differ in $differing pixels: glyphs, not boxes"
}
