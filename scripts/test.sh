#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit, integration, GUI (under
# Xvfb), the fuzz targets for a short while in a clang/libFuzzer build, and the whole suite again
# in an ASan+UBSan build.
#   scripts/test.sh                 all three
#   scripts/test.sh --no-sanitize   skips the ASan+UBSan pass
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

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBRINDLEMARK_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --timeout 900

if [ "$sanitize" = 1 ]; then
  cmake -S . -B build-asan -G Ninja -DBRINDLEMARK_SANITIZE=ON -DBRINDLEMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
fi
