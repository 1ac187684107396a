#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on a copy of its seed corpus.
#   fuzz/run.sh [seconds]   seconds per target, 60 unless given
# Exits non-zero if any target finds a crash, a sanitizer report, a leak or a timeout;
# the input that did it is kept in the build folder's fuzz/artifacts.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LUMIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(fuzz_roster fuzz_count)

# The whole build carries the flags, so platform_core and roster get coverage and the
# sanitizers too; a UB report must stop the run rather than scroll past.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVO_FUZZ=ON -DLUMIVO_TESTS=OFF -DLUMIVO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz/artifacts
mkdir -p "$artifacts"

status=0
for target in "${targets[@]}"; do
  # libFuzzer adds what it finds to the corpus folder; the seeds in the repo stay as they are.
  mkdir -p "$work/corpus"
  cp -R "$root/fuzz/corpus/$target" "$work/corpus/$target"
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10
        -dict="$root/fuzz/$target.dict" -artifact_prefix="$artifacts/$target-")
  # The conversion reads no more than 63 units, so longer count inputs only cost time.
  case $target in
    fuzz_roster) args+=(-max_len=4096) ;;
    fuzz_count) args+=(-max_len=256) ;;
  esac
  log=$work/$target.log
  echo "== $target: ${seconds} s"
  rc=0
  "$build/fuzz/$target" "${args[@]}" "$work/corpus/$target" >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  units=$(find "$work/corpus/$target" -type f | wc -l)
  if [[ $rc -ne 0 ]] || grep -q -e 'runtime error:' -e '^==[0-9]*==ERROR' "$log"; then
    echo "$target: FAILED (exit $rc); the log ends:"
    tail -n 40 "$log"
    echo "inputs kept in $artifacts"
    status=1
  fi
  printf '%s: %s executions, %s exec/s, %s corpus units\n' "$target" "${execs:-?}" \
    "${rate:-?}" "$units"
done
exit $status
