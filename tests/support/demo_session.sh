# For tests that run the real client against the demo server the way the run command does
# (scripts/demo-start.sh), with temporary folders and free ports, so tests can run side by side.

# free_ports N: N different free ports, on one line, below the kernel's range for outgoing
# connections and port 0 listeners: a port that range hands out is let go here before the server
# binds it, and in between any connection or test starting beside this one could be given it. All N
# are held until all are found, so no two are the same.
free_ports() {
  python3 -c '
import random, socket, sys
held = []
while len(held) < int(sys.argv[1]):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", random.randrange(20000, 32000)))
    except OSError:
        s.close()
        continue
    held.append(s)
print(*(s.getsockname()[1] for s in held))
' "$1"
}

# demo_environment WORK BUILD_DIR [SERVER_DEBUG_LEVEL]: what scripts/demo-start.sh reads.
demo_environment() {
  export APPDATA="$1/appdata"
  export BRINDLEMARK_BUILD_DIR="$2"
  export BRINDLEMARK_DEMO_DIR="$1/demo"
  read -r BRINDLEMARK_RPC_PORT BRINDLEMARK_TEXT_PORT BRINDLEMARK_WEB_PORT <<< "$(free_ports 3)"
  export BRINDLEMARK_RPC_PORT BRINDLEMARK_TEXT_PORT BRINDLEMARK_WEB_PORT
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
