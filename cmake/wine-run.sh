#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator of the cross build (cmake/mingw-w64.cmake),
# through which ctest and test discovery start every test.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" ]]; then
  # Without a prefix Wine would quietly make and fill ~/.wine.
  echo "wine-run.sh: WINEPREFIX is not set; run the Windows tests through scripts/windows-tests.sh," >&2
  echo "or set WINEPREFIX to a prefix made for them (wine64 wineboot -i)." >&2
  exit 2
fi
if [[ ! -d $WINEPREFIX ]]; then
  echo "wine-run.sh: no Wine prefix at $WINEPREFIX" >&2
  exit 2
fi
export WINEDEBUG=${WINEDEBUG:--all}
# Debian puts the 64-bit loader beside its libraries and on PATH only through the wine package.
if command -v wine64 >/dev/null; then
  exec wine64 "$@"
fi
for loader in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
  if [[ -x $loader ]]; then
    export WINELOADER=${WINELOADER:-$loader}
    exec "$loader" "$@"
  fi
done
echo "wine-run.sh: wine64 is not installed (Debian packages wine64 and wine)" >&2
exit 127
