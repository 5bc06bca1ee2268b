#!/usr/bin/env bash
# brindlemark-demo-server: runs the demo game server of an installed Brindlemark on 127.0.0.1.
# On first start it makes everything secret in its data folder (TLS certificate authority and
# server certificate with openssl, an RPC key set with brindlemark-keytool), so the package
# ships no keys; the client is pointed at that folder's CA, root key and client key set.
#
# usage: brindlemark-demo-server [--play | --client-options | --foreground | --stop]
#                                [--data-dir DIR] [--rpc-port N] [--text-port N] [-- server options]
# The data folder defaults to $BRINDLEMARK_DEMO_DIR, else $XDG_DATA_HOME/brindlemark-demo, else
# ~/.local/share/brindlemark-demo. $BRINDLEMARK_SERVER_OPTIONS adds server options too.
set -euo pipefail

bin_dir="$(dirname "$(readlink -f "$0")")"
share_dir="$bin_dir/../share/brindlemark"
data_dir="${BRINDLEMARK_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brindlemark-demo}"
rpc_port=3103
text_port=3102
mode=start
server_args=()

usage() {
  sed -n '/^# usage:/,/^# ~/s/^# \{0,1\}//p' "$0"
  echo "  --play            start the server if needed, then the client connected to it"
  echo "  --client-options  print the client's options for this server, one a line"
  echo "  --foreground      run the server in the foreground"
  echo "  --stop            stop the server started from this data folder"
}

while [ $# -gt 0 ]; do
  case "$1" in
    --play) mode=play; shift ;;
    --client-options) mode=options; shift ;;
    --foreground) mode=foreground; shift ;;
    --stop) mode=stop; shift ;;
    --data-dir) data_dir="$2"; shift 2 ;;
    --rpc-port) rpc_port="$2"; shift 2 ;;
    --text-port) text_port="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; server_args=("$@"); break ;;
    *) echo "brindlemark-demo-server: unknown option $1 (--help lists them)" >&2; exit 2 ;;
  esac
done
# shellcheck disable=SC2206
server_args+=(${BRINDLEMARK_SERVER_OPTIONS:-})
key_dir="$data_dir/keys"

client_options() {
  printf '%s\n' --host 127.0.0.1 --rpc-port "$rpc_port" --text-port "$text_port" \
    --ca-file "$data_dir/ca-cert.pem" --root-key "$key_dir/root.pub" \
    --client-key "$key_dir/client.sealed" --client-key-passphrase-file "$key_dir/client.passphrase"
}

if [ "$mode" = stop ]; then
  if [ -s "$data_dir/server.pid" ] && kill "$(cat "$data_dir/server.pid")" 2>/dev/null; then
    rm -f "$data_dir/server.pid"
    echo "brindlemark-demo-server: stopped"
  else
    echo "brindlemark-demo-server: no server of $data_dir is running"
  fi
  exit 0
fi

# Keys, certificates and accounts are the user's alone.
umask 077
mkdir -p "$data_dir" "$key_dir"
chmod 700 "$data_dir" "$key_dir"

# The RPC key set: a root that endorses the server's key and the client's, the client's sealed
# under a generated passphrase. The key tool keeps a set that is already complete.
if [ ! -s "$key_dir/server.key" ] || [ ! -s "$key_dir/client.sealed" ]; then
  "$bin_dir/brindlemark-keytool" dev-set --dir "$key_dir" --bits 3072 >/dev/null
  echo "brindlemark-demo-server: made an RPC key set in $key_dir" >&2
fi

# The certificate authority the client trusts and the server certificate it signs.
if [ ! -s "$data_dir/ca-cert.pem" ] || [ ! -s "$data_dir/ca-key.pem" ] ||
   ! openssl x509 -in "$data_dir/ca-cert.pem" -noout -checkend 86400 >/dev/null 2>&1; then
  openssl req -x509 -newkey rsa:3072 -nodes -keyout "$data_dir/ca-key.pem" -out "$data_dir/ca-cert.pem" \
    -days 3650 -subj "/CN=Brindlemark demo CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  rm -f "$data_dir/server-cert.pem"
  echo "brindlemark-demo-server: made a certificate authority in $data_dir" >&2
fi
if [ ! -s "$data_dir/server-cert.pem" ] || [ ! -s "$data_dir/server-key.pem" ] ||
   ! openssl verify -CAfile "$data_dir/ca-cert.pem" "$data_dir/server-cert.pem" >/dev/null 2>&1 ||
   ! openssl x509 -in "$data_dir/server-cert.pem" -noout -checkend 86400 >/dev/null 2>&1; then
  ext=$(mktemp)
  printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,DNS:localhost" > "$ext"
  openssl req -newkey rsa:2048 -nodes -keyout "$data_dir/server-key.pem" -out "$data_dir/server.csr" \
    -subj "/CN=localhost" 2>/dev/null
  openssl x509 -req -in "$data_dir/server.csr" -CA "$data_dir/ca-cert.pem" -CAkey "$data_dir/ca-key.pem" \
    -CAcreateserial -out "$data_dir/server-cert.pem" -days 825 -extfile "$ext" 2>/dev/null
  rm -f "$data_dir/server.csr" "$ext"
  echo "brindlemark-demo-server: made the server certificate for 127.0.0.1 and localhost" >&2
fi

if [ "$mode" = options ]; then
  client_options
  exit 0
fi

server=("$bin_dir/brindlemark-server" --data-dir "$data_dir" --rpc-port "$rpc_port" --text-port "$text_port"
        --server-key "$key_dir/server.key" --root-key "$key_dir/root.pub" "${server_args[@]}")
if [ "$mode" = foreground ]; then
  exec "${server[@]}"
fi

# Asks the kernel for a listener rather than connecting, which the server would log as a
# dropped client; falls back to a connection where ss is missing.
port_open() {
  if command -v ss >/dev/null 2>&1; then
    [ -n "$(ss -ltnH "sport = :$1" 2>/dev/null)" ]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}

if port_open "$rpc_port"; then
  echo "brindlemark-demo-server: a server already listens on 127.0.0.1:$rpc_port" >&2
else
  # A session of its own: closing the client or the terminal leaves the server running.
  setsid nohup "${server[@]}" --log "$data_dir/server.log" >/dev/null 2>&1 </dev/null &
  echo $! > "$data_dir/server.pid"
  for _ in $(seq 1 300); do
    port_open "$rpc_port" && break
    kill -0 "$(cat "$data_dir/server.pid")" 2>/dev/null || break
    sleep 0.1
  done
  if ! port_open "$rpc_port"; then
    echo "brindlemark-demo-server: the server did not start; see $data_dir/server.log" >&2
    exit 1
  fi
  echo "brindlemark-demo-server: running (pid $(cat "$data_dir/server.pid"), log $data_dir/server.log;" \
       "stop it with: brindlemark-demo-server --stop)" >&2
fi

mapfile -t options < <(client_options)
if [ "$mode" = play ]; then
  # Until a game web site delivers a soundpack, the shipped demo sounds go into a soundpack folder
  # that has none, found the way the client finds its configuration folder; nothing is overwritten.
  if [ -n "${APPDATA:-}" ]; then config_dir="$APPDATA/Brindlemark"
  elif [ -n "${USERPROFILE:-}" ]; then config_dir="$USERPROFILE/AppData/Roaming/Brindlemark"
  elif [ -n "${XDG_CONFIG_HOME:-}" ]; then config_dir="$XDG_CONFIG_HOME/Brindlemark"
  else config_dir="$HOME/.config/Brindlemark"
  fi
  soundpack="$config_dir/soundpack"
  if [ -d "$share_dir/soundpack-demo" ] &&
     [ -z "$(find "$soundpack" -path "$soundpack/custom" -prune -o -name '*.ogg' -print -quit 2>/dev/null)" ]; then
    mkdir -p "$soundpack"
    (cd "$share_dir/soundpack-demo" && find . -name '*.ogg' -exec cp -n --parents {} "$soundpack/" \;)
  fi
  exec "$bin_dir/brindlemark" "${options[@]}"
fi
echo "Connect with: brindlemark ${options[*]}"
