# shellcheck shell=bash
# The portable zip under Wine (sourced by the Windows test script, inside its Wine
# session): unzipped into a folder whose name has spaces and letters beyond ASCII, it holds
# exactly the program, the sample roster and the text; Lumivo.exe runs from there through
# the real-window check; and afterwards the folder is as it was: no file added or changed.
# The sourcing script sets `build`.
# shellcheck disable=SC2154

# Every entry under folder $1, with its kind, size, time and, for files, its contents' hash.
folder_state() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p %s %T@\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2)
}

# The current user's part of the registry, as text, exported into file $1: where programs
# and the system's dialogs keep what they remember. Left out: the settings Wine itself keeps
# for the session there, which Windows has not.
user_registry() {
  in_background wine_run reg export HKCU "Z:${1//\//\\}" /y >/dev/null 2>&1 ||
    fail "could not export HKCU"
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' |
    awk '/^\[/ { skip = index($0, "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters") == 1 }
         !skip'
}

portable_check() {
  local zip
  zip=$build/Lumivo-$(project_version "$build")-portable.zip
  local scratch folder listing before after entries registry_before registry_after
  [[ -f $zip ]] || fail "no zip at $zip (target lumivo_portable)"
  zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
  scratch=$(mktemp -d -t lumivo-portable.XXXXXX) || fail "no temporary folder"
  scratch_dirs+=("$scratch")
  folder="$scratch/Prize draw – Zürich 抽奖"
  mkdir "$folder"
  (cd "$folder" && cmake -E tar xf "$zip") || fail "could not unzip $zip"

  listing=$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
  [[ $listing == "./Lumivo.exe ./README.txt ./examples/roster.csv " ]] ||
    fail "the zip holds $listing"
  cmp -s "$folder/Lumivo.exe" "$build/packaging/Lumivo.exe" ||
    fail "the zip's Lumivo.exe differs from the build's"
  cmp -s "$folder/examples/roster.csv" examples/roster.csv ||
    fail "the zip's roster differs from examples/roster.csv"
  # Notepad before Windows 10 shows a file with bare LFs as one line.
  if grep -q $'[^\r]$' "$folder/README.txt" || grep -q '^$' "$folder/README.txt"; then
    fail "README.txt has lines that do not end with CR LF"
  fi

  before=$(folder_state "$folder")
  registry_before=$(user_registry "$scratch/before.reg")
  entries=$(cd "$folder" && find . -mindepth 1 | wc -l)
  real_window_check "$folder"
  after=$(folder_state "$folder")
  registry_after=$(user_registry "$scratch/after.reg")
  [[ $after == "$before" ]] ||
    fail "the folder changed while Lumivo ran: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
  [[ $registry_after == "$registry_before" ]] ||
    fail "the registry's HKCU changed while Lumivo ran: $(diff <(echo "$registry_before") <(echo "$registry_after") | tr '\n' ' ')"
  echo "PASS: portable zip under Wine: unzipped into \"$(basename "$folder")\", it holds" \
    "Lumivo.exe (the build's), README.txt (CR LF) and examples/roster.csv; Lumivo.exe ran" \
    "from there, and afterwards its $entries entries were unchanged (names, sizes, times, hashes)," \
    "and so was the current user's registry (HKCU exported before and after)"
}
