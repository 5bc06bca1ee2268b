#!/usr/bin/env bash
# Starts the demo server (unless something already listens on its RPC port) and then the client
# against it. The run command's last step; tests run it with their own folders and ports.
#
# Environment: BRINDLEMARK_BUILD_DIR (build), BRINDLEMARK_DEMO_DIR (the data folder, default
# $XDG_DATA_HOME/brindlemark-demo or ~/.local/share/brindlemark-demo), BRINDLEMARK_RPC_PORT (3103),
# BRINDLEMARK_TEXT_PORT (3102), BRINDLEMARK_WEB_PORT (3180, the demo web site). Arguments go to the
# client.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BRINDLEMARK_BUILD_DIR:-build}"
data_dir="${BRINDLEMARK_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brindlemark-demo}"
rpc_port="${BRINDLEMARK_RPC_PORT:-3103}"
text_port="${BRINDLEMARK_TEXT_PORT:-3102}"
web_port="${BRINDLEMARK_WEB_PORT:-3180}"
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac

scripts/demo-setup.sh --data-dir "$data_dir" --build-dir "$build_dir"

# The demo web site the client's soundpack updater fetches from. The game runs without it.
scripts/demo-web.sh --data-dir "$data_dir" --build-dir "$build_dir" --port "$web_port" ||
  echo "demo-start: no demo web site; the soundpack will not be updated" >&2

# Until the updater delivers a soundpack, the build's demo pack goes into the client's soundpack
# folder, found the way the client finds its configuration directory. Only a folder without sound
# files of its own gets it (the custom folder does not count), and nothing is overwritten.
client_config_dir() {
  if [ -n "${APPDATA:-}" ]; then echo "$APPDATA/Brindlemark"
  elif [ -n "${USERPROFILE:-}" ]; then echo "$USERPROFILE/AppData/Roaming/Brindlemark"
  elif [ -n "${XDG_CONFIG_HOME:-}" ]; then echo "$XDG_CONFIG_HOME/Brindlemark"
  else echo "${HOME:-.}/.config/Brindlemark"
  fi
}
demo_pack="$build_dir/soundpack-demo"
soundpack="$(client_config_dir)/soundpack"
if [ -d "$demo_pack" ] &&
   [ -z "$(find "$soundpack" -path "$soundpack/custom" -prune -o -name '*.ogg' -print -quit 2>/dev/null)" ]; then
  # Owner-only, as the client creates its configuration directory.
  (umask 077 && mkdir -p "$soundpack" &&
   cd "$demo_pack" && find . -name '*.ogg' -exec cp -n --parents {} "$soundpack/" \;)
  echo "demo-start: placed the demo soundpack in $soundpack"
fi

# Asks the kernel for a listener rather than connecting, which the server would log as a dropped
# client; falls back to a connection where ss is missing.
port_open() {
  if command -v ss >/dev/null 2>&1; then
    [ -n "$(ss -ltnH "sport = :$1" 2>/dev/null)" ]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}

if port_open "$rpc_port"; then
  echo "demo-start: a server already listens on 127.0.0.1:$rpc_port"
else
  # A session of its own: closing the client or its terminal leaves the server running.
  setsid nohup "$build_dir/bin/brindlemark-server" --data-dir "$data_dir" --log "$data_dir/server.log" \
    --rpc-port "$rpc_port" --text-port "$text_port" ${BRINDLEMARK_SERVER_OPTIONS:-} \
    >/dev/null 2>&1 </dev/null &
  echo $! > "$data_dir/server.pid"
  for _ in $(seq 1 300); do
    port_open "$rpc_port" && break
    sleep 0.1
  done
  if ! port_open "$rpc_port"; then
    echo "demo-start: the demo server did not start; see $data_dir/server.log" >&2
    exit 1
  fi
  echo "demo-start: demo server running (pid $(cat "$data_dir/server.pid"), log $data_dir/server.log;" \
       "stop it with: kill \$(cat '$data_dir/server.pid'))"
fi

exec "$build_dir/bin/brindlemark" --host 127.0.0.1 --rpc-port "$rpc_port" --text-port "$text_port" \
  --ca-file "$data_dir/ca-cert.pem" --root-key "$data_dir/root.pub" \
  --web-host 127.0.0.1 --web-port "$web_port" "$@"
