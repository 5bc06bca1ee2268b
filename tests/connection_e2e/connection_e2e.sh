#!/usr/bin/env bash
# The real client under Xvfb against the scripted server (connection_e2e_peer) on 127.0.0.1:
# it connects by itself at start-up, authenticates and announces itself; a line typed with
# xdotool reaches the server as a "text_block"; the server's text shows in the main output
# window (read back from the debug log's level-3 trace); the "login" event brings the status
# report; "sconnect" reaches the text port and sends the version line. Then a server whose key
# another root endorsed: the user is told "Unable to connect to remote server.". Last, when the
# demo server is built, a login conversation with it.
# Usage: connection_e2e.sh CLIENT PEER DEV_KEY_DIR [DEMO_SERVER BUILD_DIR]
set -u
support="$(cd "$(dirname "$0")/../support" && pwd)"
client=$1 peer=$2 keys=$3 demo_server=${4:-} build_dir=${5:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run xdotool openssl; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
peer_pid=""
cleanup() { [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
peer_log=""
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/events*.txt; do echo "--- $f"; cat "$f"; done
  for f in "$work"/app*/Brindlemark/tavik_log.txt; do [ -f "$f" ] && { echo "--- $f"; tail -n 80 "$f"; }; done
  [ -n "$peer_log" ] && [ -f "$peer_log" ] && { echo "--- $peer_log"; tail -n 40 "$peer_log"; }
  exit 1
}
# wait_for FILE PATTERN SECONDS: an extended regular expression in the file.
wait_for() {
  for i in $(seq 1 $(($3 * 10))); do
    grep -Eq -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
start_peer() {  # start_peer EVENTS [--rogue]
  "$peer" "$@" > "$work/peer_out.txt" 2>&1 &
  peer_pid=$!
  wait_for "$1" '^ready ' 120 || fail "the scripted server never got ready"
  ready=$(grep '^ready ' "$1")
  rpc_port=$(sed -n 's/.* rpc=\([0-9]*\).*/\1/p' <<<"$ready")
  text_port=$(sed -n 's/.* text=\([0-9]*\).*/\1/p' <<<"$ready")
  ca=$(sed -n 's/.* ca=\(.*\)$/\1/p' <<<"$ready")
}
stop_peer() { kill "$peer_pid" 2>/dev/null; wait "$peer_pid" 2>/dev/null; peer_pid=""; }

# run_client APPDATA SCRIPT [client options...]: the client under Xvfb, driven by the script (a
# bash fragment with $window and the line helper), killed at the end.
run_client() {
  local appdata=$1 script=$2
  shift 2
  mkdir -p "$appdata"
  APPDATA="$appdata" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    client=$0 work=$1 script=$2
    source "$3/gui_session.sh"
    shift 4
    "$client" "$@" > "$work/client_out.txt" 2>&1 &
    pid=$!
    if ! find_main_window; then describe_missing_window $pid "$work/client_out.txt" > "$work/error.txt"; kill $pid 2>/dev/null; wait $pid; exit 0; fi
    focus_main_window || echo "the window never took the keyboard focus" >> "$work/error.txt"
    wait_for() {
      for i in $(seq 1 $(($3 * 10))); do grep -Eq -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
      echo "timed out waiting for $2 in $1" >> "$work/error.txt"; return 1
    }
    source "$script"
    kill $pid 2>/dev/null
    wait $pid
  ' "$client" "$work" "$script" "$support" "$@"
  [ -f "$work/error.txt" ] && fail "$(cat "$work/error.txt")"
}

# --- The RPC connection at start-up, then the text connection ----------------------------------
events="$work/events.txt"
start_peer "$events"
app="$work/app1"
log="$app/Brindlemark/tavik_log.txt"
cat > "$work/play.sh" <<SCRIPT
wait_for "$events" '^version ' 30 || exit 0
line "//debuglevel 3"
line "say hello"
wait_for "$events" '^line tvkstatus ' 30 || exit 0
wait_for "$log" "main output 'You say 'say hello'" 30 || exit 0
line "//disconnect"
wait_for "$log" 'Connection to server closed.' 30 || exit 0
line "sconnect $text_port"
wait_for "$events" '^text-line _tavik ' 30 || exit 0
line "look"
wait_for "$events" '^text-line look' 30 || exit 0
wait_for "$log" "main output 'Text port welcome." 30 || exit 0
SCRIPT
run_client "$app" "$work/play.sh" --host 127.0.0.1 --rpc-port "$rpc_port" --text-port "$text_port" \
  --ca-file "$ca" --root-key "$keys/root.pub" --client-key "$keys/client.sealed" \
  --client-key-passphrase-file "$keys/client.passphrase"
stop_peer

grep -q '^auth ' "$events" || fail "the client never authenticated"
grep -q "Client got server username '" "$log" || fail "the client did not log the server's name"
version=$(grep '^version ' "$events" | head -n 1)
[[ "$version" =~ ^version\ 1\.100-w32-rc5\ ([0-9A-Za-z]+)\ tavik$ ]] || fail "bad version packet: $version"
uuid=${BASH_REMATCH[1]}
grep -qx 'line say hello|' "$events" || fail "the typed line did not reach the server as a text_block"
grep -q "main output 'You say 'say hello'" "$log" || fail "the server's text did not reach the main output window"
grep -Eq '^line tvkstatus [0-9]+ ' "$events" || fail "no status report after the login event"
grep -q 'Connection to server closed.' "$log" || fail "//disconnect did not show the disconnected block"
grep -q '^text-connect' "$events" || fail "sconnect did not reach the text port"
grep -qx "text-line _tavik $uuid 1.100-w32-rc5" "$events" || fail "no version line on the text connection"
grep -q "main output 'Text port welcome." "$log" || fail "the text port's text did not reach the main output window"

# --- A server endorsed by another root ---------------------------------------------------------
events="$work/events_rogue.txt"
start_peer "$events" --rogue
app="$work/app2"
log="$app/Brindlemark/tavik_log.txt"
cat > "$work/rogue.sh" <<SCRIPT
line "//debuglevel 3"
line "connect"
wait_for "$log" 'To log in again' 30 || exit 0
wait_for "$log" 'rpc_channel_connected_callback reported connect fail' 30 || exit 0
SCRIPT
run_client "$app" "$work/rogue.sh" --no-connect --host 127.0.0.1 --rpc-port "$rpc_port" --ca-file "$ca" \
  --root-key "$keys/root.pub"
stop_peer
grep -q "main output 'Unable to connect to remote server." "$log" || fail "the user was not told the connection failed"
grep -q "rpc_channel_connected_callback reported connect fail" "$log" || fail "the failure was not logged"
grep -q '^version ' "$events" && fail "a client that refused the server still announced itself"

# --- The demo server ----------------------------------------------------------------------------
if [ -n "$demo_server" ] && [ -x "$demo_server" ]; then
  demo="$work/demo"
  "$source_dir/scripts/demo-setup.sh" --data-dir "$demo" --build-dir "$build_dir" > /dev/null || fail "demo setup failed"
  peer_log="$demo/server.log"
  "$demo_server" --data-dir "$demo" --rpc-port 0 --text-port 0 --log "$peer_log" --debug 3 > /dev/null 2>&1 &
  peer_pid=$!
  wait_for "$peer_log" 'brindlemark-server ready' 30 || fail "the demo server did not start"
  rpc_port=$(sed -n 's/.*ready: rpc 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$peer_log" | head -n 1)
  app="$work/app3"
  log="$app/Brindlemark/tavik_log.txt"
  cat > "$work/demo.sh" <<SCRIPT
wait_for "$log" "Client got server username" 30 || exit 0
line "//debuglevel 3"
line "Tester"
wait_for "$log" "Did I get that right, Tester" 30 || exit 0
SCRIPT
  run_client "$app" "$work/demo.sh" --host 127.0.0.1 --rpc-port "$rpc_port" --ca-file "$demo/ca-cert.pem" \
    --root-key "$demo/root.pub"
  stop_peer
  grep -q "Did I get that right, Tester" "$log" || fail "the demo server's answer did not reach the main output window"
else
  echo "note: the demo server is not built; its part was skipped"
fi
echo "connection e2e: ok"
