#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target brindlemark brindlemark-server demo-soundpack
# The demo server is started in the background when it is not running yet; the client then
# connects to it by itself.
BRINDLEMARK_BUILD_DIR=build exec scripts/demo-start.sh "$@"
