#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit, integration, GUI (under
# Xvfb); then, in one clang ASan+UBSan tree, the whole suite again (its GUI tests under a second
# monospace font) together with the fuzz targets for a short while as libFuzzer binaries; the
# threaded tests under ThreadSanitizer; and the Debian package installed, played and removed.
#   scripts/test.sh                 all of it
#   scripts/test.sh --no-sanitize   skips the ASan+UBSan and ThreadSanitizer passes (the fuzz
#                                   targets then run in a clang tree of their own)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=1
for arg in "$@"; do
  case "$arg" in
    --no-sanitize) sanitize=0 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
jobs=$(nproc)
# The client under test plays into ALSA's null device (tests of the sound itself bring their own).
export ALSA_CONFIG_PATH="$PWD/tests/support/alsa_null.conf"
started=$SECONDS
pass_time() { echo "== $1 took $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s"; started=$SECONDS; }

# One build of this tree at a time, whoever starts it (the scripts of the later passes take the
# same lock).
build_tree() {  # build_tree DIR [COMMAND PREFIX...]
  local dir=$1
  shift
  flock /tmp/bm-build.lock "$@" cmake --build "$dir" -j "$jobs"
}

cmake -S . -B build -G Ninja
build_tree build
if [ "$sanitize" = 1 ]; then
  # One clang tree for the sanitizer and fuzz passes: the whole suite with ASan+UBSan, and every
  # fuzz target also as a libFuzzer binary. clang builds it in about half the time gcc takes;
  # -O1 keeps the sanitizers' reports exact and runs the suite about twice as fast as -O0.
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DBRINDLEMARK_SANITIZE=ON -DBRINDLEMARK_LIBFUZZER=ON \
    -DBRINDLEMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
else
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBRINDLEMARK_FUZZ=ON >/dev/null
fi

# The later passes' trees are built ahead, at the lowest priority, on the processor time that the
# tests leave idle while they wait on windows, peers and timeouts; each pass then finds its tree
# built, or waits for it. A build that failed ahead is built again, and reported, by its pass.
(
  if [ "$sanitize" = 1 ]; then
    build_tree build-asan nice -n 19 || true
    nice -n 19 bash scripts/tsan-pass.sh --build-only || true
  else
    build_tree build-fuzz nice -n 19 || true
  fi
  BRINDLEMARK_PKG_DIR=build nice -n 19 bash scripts/package.sh || true
) > build/ahead.log 2>&1 &
ahead=$!
trap 'kill "$ahead" 2>/dev/null || true' EXIT

# Every window of the normal pass draws with DejaVu Sans Mono, whatever the machine prefers.
FONTCONFIG_FILE="$PWD/tests/support/fonts-dejavu.conf" ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
pass_time "normal pass"

if [ "$sanitize" = 1 ]; then
  build_tree build-asan
  # The fuzz targets (label "fuzz", processor-bound) run among the suite's tests, which mostly
  # wait on windows and peers. Every window of this pass draws with Noto Sans Mono, so a GUI test
  # that only holds for one font fails here. The hostile-server soak runs once, in the normal pass.
  FONTCONFIG_FILE="$PWD/tests/support/fonts-noto.conf" ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -E '^gui\.hostile_server_soak$'
  pass_time "fuzz and ASan+UBSan pass"

  bash scripts/tsan-pass.sh
  pass_time "ThreadSanitizer pass"
else
  build_tree build-fuzz
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --timeout 900
  pass_time "fuzz pass"
fi

wait "$ahead" || true
# The package is made from this tree's objects (its package copies of the programs carry no keys).
BRINDLEMARK_PKG_DIR=build bash scripts/package-test.sh
pass_time "package pass"
