# shellcheck shell=bash
# Lumivo.exe at 144 DPI under Wine (sourced by the Windows test script, inside its Wine
# session, after real_window.sh): the prefix's LogPixels, which each process reads when it
# starts, is set to 144 and then restored; Lumivo's window is read at 96 and at 144 DPI by
# tests/wine/window_reader.exe: the client area follows the dialog base units, the readout font
# is its 60 points at that DPI, the window icon is the system's icon size at that DPI.
# The sourcing script sets `build`.
# shellcheck disable=SC2154

dpi_key='HKCU\Control Panel\Desktop'
# The value of LogPixels under $dpi_key, "" without one.
log_pixels() {
  in_background wine_text reg query "$dpi_key" /v LogPixels 2>/dev/null |
    sed -n 's/^ *LogPixels *REG_DWORD *//p' || true
}
set_log_pixels() {
  in_background wine_run reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "could not set LogPixels to $1"
}

# Starts Lumivo.exe, opens roster path $1, writes window_reader.exe's metrics to file $2,
# closes it with Esc. In this shell, not a command substitution's, so that a failure on the
# way ends the test and Lumivo's pid joins the ones cleaned up.
lumivo_metrics() {
  wine_run "$build/app/Lumivo.exe" >/dev/null 2>&1 &
  await_open_dialog "$!"
  open_roster_by_keys "$1"
  wine_text "$build/tests/wine/window_reader.exe" metrics >"$2" 2>/dev/null || true
  end_lumivo_by_esc
}

# Value $2 of metrics $1 ("client" gives "WxH").
metric() { sed -n "s/^$2=//p" <<<"$1"; }
# |$1 - $2 * $3 / $4| <= $5, in whole numbers scaled by $4.
near() { local d=$(($1 * $4 - $2 * $3)); ((d < 0 ? -d <= $5 * $4 : d <= $5 * $4)); }

dpi_check() {
  local scratch path saved low high
  scratch=$(mktemp -d -t lumivo-dpi.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  cp examples/roster.csv "$scratch/roster.csv"
  path="Z:${scratch//\//\\}\\roster.csv"

  saved=$(log_pixels)
  set_log_pixels 96
  lumivo_metrics "$path" "$scratch/96"
  low=$(<"$scratch/96")
  set_log_pixels 144
  lumivo_metrics "$path" "$scratch/144"
  high=$(<"$scratch/144")
  # Back as it was: absent, or its old value.
  if [[ -z $saved ]]; then
    in_background wine_run reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 ||
      fail "could not remove LogPixels again"
  else
    set_log_pixels "$((saved))"
  fi
  [[ $(log_pixels) == "$saved" ]] || fail "LogPixels is $(log_pixels), was \"$saved\""

  local d96 d144 u96 u144 c96 c144 w96 h96 w144 h144 bx96 by96 bx144 by144
  d96=$(metric "$low" dpi) d144=$(metric "$high" dpi)
  [[ $d96 == 96 && $d144 == 144 ]] || fail "the DPI read back is $d96 and $d144: $low $high"
  u96=$(metric "$low" units) u144=$(metric "$high" units)
  c96=$(metric "$low" client) c144=$(metric "$high" client)
  IFS=x read -r bx96 by96 <<<"$u96"
  IFS=x read -r bx144 by144 <<<"$u144"
  IFS=x read -r w96 h96 <<<"$c96"
  IFS=x read -r w144 h144 <<<"$c144"
  ((bx96 > 0 && by96 > 0 && w96 > 0 && h96 > 0)) || fail "unreadable at 96 DPI: $low"
  # Each side is a whole number of pixels from its size in dialog units, so from one DPI to
  # the other it scales by the base units' ratio to within rounding: 2 pixels.
  if ! near "$w144" "$w96" "$bx144" "$bx96" 2 || ! near "$h144" "$h96" "$by144" "$by96" 2; then
    fail "the client area is $c96 with base units $u96 and $c144 with $u144"
  fi
  # The base units themselves are the dialog font's at that DPI, which rounds to whole pixels.
  if ! near "$bx144" "$bx96" 3 2 1 || ! near "$by144" "$by96" 3 2 1; then
    fail "the base units do not follow the DPI: $u96, then $u144"
  fi
  local f96 f144 i96 i144
  f96=$(metric "$low" font) f144=$(metric "$high" font)
  i96=$(metric "$low" icon) i144=$(metric "$high" icon)
  # CreatePointFont(600): MulDiv(600, dpi, 720) pixels.
  [[ $f96 == $(((600 * 96 + 360) / 720)) && $f144 == $(((600 * 144 + 360) / 720)) ]] ||
    fail "the readout font is $f96 px at 96 DPI and $f144 px at 144 DPI"
  # The system's icon size, 32 pixels at 96 DPI.
  [[ $i96 == 32 && $i144 == $((32 * 144 / 96)) ]] ||
    fail "the window icon is $i96 px wide at 96 DPI and $i144 px at 144 DPI"
  echo "PASS: Lumivo.exe at 96 and 144 DPI under Wine (LogPixels, restored after): client area" \
    "$c96 -> $c144 (base units $u96 -> $u144), readout font $f96 -> $f144 px, window icon" \
    "$i96 -> $i144 px"
}
