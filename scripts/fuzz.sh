#!/bin/sh
# scripts/fuzz.sh MINUTES [TARGET...]
# Long fuzzing, by hand or on a spare machine, not in CI: builds every libFuzzer target with clang
# (in build-fuzz/, or $FUZZ_BUILD_DIR), runs each for MINUTES minutes, two at a time, merges the
# inputs that found new coverage into fuzz/corpus/<target>/ and prints the executions per target.
# A crash, leak or timeout leaves its input in <build>/fuzz/findings/ and makes the script fail;
# once fixed, copy the input into the target's corpus folder so it stays a regression input.
set -u
minutes=${1:-}
case "$minutes" in
  ''|*[!0-9]*) echo "usage: $0 MINUTES [TARGET...]" >&2; exit 2 ;;
esac
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}
seconds=$((minutes * 60))

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DBRINDLEMARK_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" -j"$jobs" || exit 1

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(find "$build/fuzz" -maxdepth 1 -type f -perm -u+x -printf '%f\n' | sort)
fi
[ -n "$targets" ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

findings=$build/fuzz/findings
results=$build/fuzz/results
mkdir -p "$findings" "$results"

# One target: fuzz into a scratch corpus seeded from the stored one, then merge what is new back.
run_one() {
  name=$1
  binary=$build/fuzz/$name
  corpus=$root/fuzz/corpus/$name
  work=$build/fuzz/long_$name
  mkdir -p "$work" "$corpus"
  "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$work" "$corpus" >"$results/$name.log" 2>&1
  status=$?
  before=$(find "$corpus" -type f | wc -l)
  "$binary" -merge=1 -rss_limit_mb=2048 "$corpus" "$work" >"$results/$name.merge.log" 2>&1
  after=$(find "$corpus" -type f | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$results/$name.log" | tail -n 1)
  echo "$name ${runs:-?} $((after - before)) $status" >"$results/$name.summary"
}

# Two (FUZZ_JOBS) at a time: start one per free slot, wait for the oldest when full.
set -- $targets
running=""
for name in "$@"; do
  [ -x "$build/fuzz/$name" ] || { echo "no such fuzz target: $name" >&2; exit 2; }
  rm -f "$results/$name.summary"
  run_one "$name" &
  running="$running $!"
  # shellcheck disable=SC2086
  set -- $running
  if [ $# -ge "$jobs" ]; then
    wait "$1"
    shift
    running="$*"
  fi
done
wait

failed=0
printf '%-36s %14s %10s %s\n' target executions new_inputs result
for name in $targets; do
  if [ -f "$results/$name.summary" ]; then
    read -r _ runs added status <"$results/$name.summary"
  else
    runs=? added=? status=1
  fi
  verdict=ok
  [ "$status" = 0 ] || { verdict="FOUND (see $results/$name.log)"; failed=1; }
  printf '%-36s %14s %10s %s\n' "$name" "$runs" "$added" "$verdict"
done
[ $failed = 0 ] || ls -1 "$findings" 2>/dev/null
exit $failed
