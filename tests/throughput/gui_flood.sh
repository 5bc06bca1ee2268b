#!/usr/bin/env bash
# The real client under Xvfb against a server that floods it with coloured game text
# (flood_peer): once the flood is well under way, a line typed with xdotool must still reach the
# server promptly, and more flood must have arrived after it (the client kept reading).
# Usage: gui_flood.sh CLIENT FLOOD_PEER DEV_KEY_DIR
set -u
support="$(cd "$(dirname "$0")/../support" && pwd)"
client=$1 peer=$2 keys=$3
for tool in xvfb-run xdotool openssl; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
peer_pid=""
cleanup() { [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- events"; cat "$work/events.txt"
  [ -f "$work/app/Brindlemark/tavik_log.txt" ] && { echo "--- client log"; tail -n 60 "$work/app/Brindlemark/tavik_log.txt"; }
  exit 1
}
source "$support/gui_session.sh"

events="$work/events.txt"
"$peer" "$events" "$keys" > "$work/peer_out.txt" 2>&1 &
peer_pid=$!
wait_for_line "$events" '^ready ' 120 || fail "the flooding server never got ready"
ready=$(grep '^ready ' "$events")
rpc_port=$(sed -n 's/.* rpc=\([0-9]*\).*/\1/p' <<<"$ready")
ca=$(sed -n 's/.* ca=\(.*\)$/\1/p' <<<"$ready")

mkdir -p "$work/app"
APPDATA="$work/app" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  client=$0 work=$1 events=$2
  source "$3/gui_session.sh"
  shift 4
  "$client" "$@" > "$work/client_out.txt" 2>&1 &
  pid=$!
  finish() { kill $pid 2>/dev/null; wait $pid; exit 0; }
  find_main_window || { echo "window never appeared" > "$work/error.txt"; finish; }
  focus_main_window || echo "the window never took the keyboard focus" >> "$work/error.txt"
  wait_for_line "$events" "^version " 60 || { echo "the client never announced itself" > "$work/error.txt"; finish; }
  wait_for_line "$events" "^flooding 16$" 60 || { echo "the flood never got going" > "$work/error.txt"; finish; }
  line "typed during flood"
  # Prompt on a loaded test machine; the benchmark measures it in ticks.
  wait_for_line "$events" "^line typed during flood" 15 || { echo "the typed line did not reach the server" > "$work/error.txt"; finish; }
  mb=$(sed -n "s/^line typed during flood.*after \([0-9]*\) MB.*/\1/p" "$events")
  wait_for_line "$events" "^flooding $(( (mb / 8 + 2) * 8 ))$" 60 || echo "the client stopped taking the flood in after the line" > "$work/error.txt"
  finish
' "$client" "$work" "$events" "$support" --host 127.0.0.1 --rpc-port "$rpc_port" --ca-file "$ca" \
  --root-key "$keys/root.pub" --client-key "$keys/client.sealed" \
  --client-key-passphrase-file "$keys/client.passphrase"
[ -f "$work/error.txt" ] && fail "$(cat "$work/error.txt")"
grep '^line typed during flood' "$events"
echo "PASS"
