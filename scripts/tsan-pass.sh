#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that run threads (CTest label "threads"): configures
# build-tsan, builds only those test executables (the "threaded_tests" target) and runs them.
# Races inside system libraries are suppressed in tests/support/tsan.supp; ours fail the pass.
#   scripts/tsan-pass.sh            build-tsan beside the sources
#   BUILD_DIR=/elsewhere scripts/tsan-pass.sh
#   scripts/tsan-pass.sh --build-only   configures and builds, runs nothing
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-tsan}
jobs=$(nproc)
started=$(date +%s)

# clang: it builds these tests in a fraction of gcc's time under the sanitizer.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DBRINDLEMARK_TSAN=ON -DBRINDLEMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Other builds of this tree may share the machine: the build lock keeps them from running at once.
flock /tmp/bm-build.lock cmake --build "$build" --target threaded_tests -j "$jobs"
built=$(date +%s)
# The test command builds this tree ahead, in the background, while other tests run.
[ "${1:-}" = --build-only ] && exit 0

export ALSA_CONFIG_PATH="$PWD/tests/support/alsa_null.conf"
export TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
status=0
ctest --test-dir "$build" -L threads --output-on-failure -j "$jobs" --timeout 900 || status=$?
finished=$(date +%s)
echo "tsan pass: build $((built - started)) s, tests $((finished - built)) s"
exit "$status"
