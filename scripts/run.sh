#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target brindlemark brindlemark-server

# The demo server the client plays on: TLS material in a data folder outside the source tree,
# started in the background unless something already listens on its RPC port.
data_dir="${BRINDLEMARK_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brindlemark-demo}"
scripts/demo-setup.sh --data-dir "$data_dir" --build-dir "$PWD/build"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if port_open 3103; then
  echo "run: a server already listens on 127.0.0.1:3103"
else
  nohup build/bin/brindlemark-server --data-dir "$data_dir" --log "$data_dir/server.log" \
    >/dev/null 2>&1 </dev/null &
  echo $! > "$data_dir/server.pid"
  for _ in $(seq 1 100); do
    port_open 3103 && break
    sleep 0.1
  done
  if ! port_open 3103; then
    echo "run: the demo server did not start; see $data_dir/server.log" >&2
    exit 1
  fi
  echo "run: demo server started (pid $(cat "$data_dir/server.pid"), log $data_dir/server.log)"
fi

exec build/bin/brindlemark --host 127.0.0.1 --ca-file "$data_dir/ca-cert.pem" --root-key "$data_dir/root.pub" "$@"
