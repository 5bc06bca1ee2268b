#!/usr/bin/env bash
# Makes the demo server's TLS material and key set in a data folder outside the source tree:
# a certificate authority, a server certificate for 127.0.0.1 and localhost signed by it, and a
# copy of the build's development RPC key set (server.key, root.pub). Safe to run again: what
# exists and is still valid is kept.
#
# usage: scripts/demo-setup.sh [--data-dir DIR] [--build-dir DIR]
#   DIR defaults to $BRINDLEMARK_DEMO_DIR, else $XDG_DATA_HOME/brindlemark-demo, else
#   ~/.local/share/brindlemark-demo; the build folder defaults to ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

data_dir="${BRINDLEMARK_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brindlemark-demo}"
build_dir=build
while [ $# -gt 0 ]; do
  case "$1" in
    --data-dir) data_dir="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    *) echo "demo-setup: unknown option $1" >&2; exit 2 ;;
  esac
done

umask 077
mkdir -p "$data_dir"
chmod 700 "$data_dir"
cd "$data_dir"

# The certificate authority the client is told to trust (--ca-file).
if [ ! -s ca-cert.pem ] || [ ! -s ca-key.pem ] || ! openssl x509 -in ca-cert.pem -noout -checkend 86400 >/dev/null 2>&1; then
  openssl req -x509 -newkey rsa:3072 -nodes -keyout ca-key.pem -out ca-cert.pem -days 3650 \
    -subj "/CN=Brindlemark demo CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  rm -f server-cert.pem
  echo "demo-setup: made a certificate authority in $data_dir"
fi

# The server's certificate, for the names the client connects to.
if [ ! -s server-cert.pem ] || [ ! -s server-key.pem ] \
   || ! openssl verify -CAfile ca-cert.pem server-cert.pem >/dev/null 2>&1 \
   || ! openssl x509 -in server-cert.pem -noout -checkend 86400 >/dev/null 2>&1; then
  openssl req -newkey rsa:2048 -nodes -keyout server-key.pem -out server.csr \
    -subj "/CN=localhost" 2>/dev/null
  cat > server-ext.cnf <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
  openssl x509 -req -in server.csr -CA ca-cert.pem -CAkey ca-key.pem -CAcreateserial \
    -out server-cert.pem -days 825 -extfile server-ext.cnf 2>/dev/null
  rm -f server.csr server-ext.cnf
  echo "demo-setup: made the server certificate for 127.0.0.1 and localhost"
fi

# The RPC key set the server proves itself with, endorsed by the build's root key, and that root.
cd - >/dev/null
key_dir="$build_dir/krel_rpc/dev_keys"
if [ -s "$key_dir/server.key" ] && [ -s "$key_dir/root.pub" ]; then
  if ! cmp -s "$key_dir/server.key" "$data_dir/server.key" || ! cmp -s "$key_dir/root.pub" "$data_dir/root.pub"; then
    cp "$key_dir/server.key" "$data_dir/server.key"
    cp "$key_dir/root.pub" "$data_dir/root.pub"
    echo "demo-setup: copied the build's development key set"
  fi
else
  echo "demo-setup: no development key set in $key_dir yet (build first)" >&2
  exit 1
fi
chmod 600 "$data_dir"/*.pem "$data_dir/server.key"
echo "demo-setup: ready in $data_dir"
