#!/usr/bin/env bash
# The demo game web site: the distribution's lighttpd on 127.0.0.1 serving the build's demo
# soundpack under /soundpack/ with its compressed file list, where the client's soundpack updater
# fetches it. The files are copied into the data folder and listed afresh on every start, so a
# rebuilt soundpack reaches players on their next update.
#
# usage: scripts/demo-web.sh [--data-dir DIR] [--build-dir DIR] [--port N]
#   DIR defaults as in demo-setup.sh; the port to $BRINDLEMARK_WEB_PORT, else 3180.
set -euo pipefail
cd "$(dirname "$0")/.."

data_dir="${BRINDLEMARK_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brindlemark-demo}"
build_dir=build
port="${BRINDLEMARK_WEB_PORT:-3180}"
while [ $# -gt 0 ]; do
  case "$1" in
    --data-dir) data_dir="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    *) echo "demo-web: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "demo-web: bad port '$port'" >&2; exit 2 ;; esac
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
mkdir -p "$data_dir"
data_dir="$(cd "$data_dir" && pwd)"
# The paths go into the server's configuration file between quotes.
case "$data_dir" in *'"'*|*$'\n'*) echo "demo-web: unusable data folder name" >&2; exit 2 ;; esac

if ! command -v lighttpd >/dev/null 2>&1 && [ ! -x /usr/sbin/lighttpd ]; then
  echo "demo-web: lighttpd is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
lighttpd_bin="$(command -v lighttpd || echo /usr/sbin/lighttpd)"

web_root="$data_dir/web"
source_dir="$build_dir/soundpack-demo"
mkdir -p "$web_root"
rm -rf "$web_root/soundpack.new"
mkdir -p "$web_root/soundpack.new"
if [ -d "$source_dir" ]; then
  cp -R "$source_dir/." "$web_root/soundpack.new/"
else
  echo "demo-web: no demo soundpack in $source_dir yet (build the demo-soundpack target); serving an empty one"
fi
python3 tools/soundpack/make_soundpack_manifest.py "$web_root/soundpack.new" >/dev/null
rm -rf "$web_root/soundpack.old"
[ -d "$web_root/soundpack" ] && mv "$web_root/soundpack" "$web_root/soundpack.old"
mv "$web_root/soundpack.new" "$web_root/soundpack"
rm -rf "$web_root/soundpack.old"

port_open() {
  if command -v ss >/dev/null 2>&1; then
    [ -n "$(ss -ltnH "sport = :$1" 2>/dev/null)" ]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}

if port_open "$port"; then
  echo "demo-web: a web server already listens on 127.0.0.1:$port"
  exit 0
fi
cat > "$data_dir/web.conf" <<CONF
server.document-root = "$web_root"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$data_dir/web-error.log"
server.pid-file = "$data_dir/web.pid"
server.max-keep-alive-requests = 0
server.stat-cache-engine = "disable"
CONF
"$lighttpd_bin" -f "$data_dir/web.conf"
for _ in $(seq 1 100); do
  port_open "$port" && break
  sleep 0.1
done
if ! port_open "$port"; then
  echo "demo-web: the web server did not start; see $data_dir/web-error.log" >&2
  exit 1
fi
echo "demo-web: soundpack served at http://127.0.0.1:$port/soundpack/ (stop it with: kill \$(cat '$data_dir/web.pid'))"
