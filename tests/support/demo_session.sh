# For tests that run the real client against the demo server the way the run command does
# (scripts/demo-start.sh), with temporary folders and free ports, so tests can run side by side.

# A free port below the kernel's range for outgoing connections and port 0 listeners: a port that
# range hands out is let go here before the server binds it, and in between any connection or test
# starting beside this one could be given it.
free_port() {
  python3 -c '
import random, socket
for _ in range(200):
    port = random.randrange(20000, 32000)
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    print(port)
    break
'
}

# demo_environment WORK BUILD_DIR [SERVER_DEBUG_LEVEL]: what scripts/demo-start.sh reads.
demo_environment() {
  export APPDATA="$1/appdata"
  export BRINDLEMARK_BUILD_DIR="$2"
  export BRINDLEMARK_DEMO_DIR="$1/demo"
  export BRINDLEMARK_RPC_PORT=$(free_port)
  export BRINDLEMARK_TEXT_PORT=$(free_port)
  export BRINDLEMARK_WEB_PORT=$(free_port)
  export BRINDLEMARK_SERVER_OPTIONS="--hash-iterations 1000 --debug ${3:-1}"
  mkdir -p "$APPDATA"
}

# stop_demo WORK: the demo server and web site that scripts/demo-start.sh left running.
stop_demo() {
  local f
  for f in "$1/demo/server.pid" "$1/demo/web.pid"; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  return 0
}
