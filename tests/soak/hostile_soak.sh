#!/usr/bin/env bash
# The real client under Xvfb against a hostile server (hostile_peer): first over RPC, every kind of
# side data with random and extreme values; then over the TLS text port, raw hostile text. All the
# while a line typed every few seconds must reach the server, and at the end the client must still
# run, must have logged the limits it reached, and reports its peak memory.
# Usage: hostile_soak.sh CLIENT HOSTILE_PEER DEV_KEY_DIR [RPC_SECONDS TEXT_SECONDS SEED]
# (or SOAK_RPC_SECONDS, SOAK_TEXT_SECONDS, SOAK_SEED; the seed is fixed by default so a failure repeats)
set -u
support="$(cd "$(dirname "$0")/../support" && pwd)"
client=$1 peer=$2 keys=$3
rpc_seconds=${4:-${SOAK_RPC_SECONDS:-30}}
text_seconds=${5:-${SOAK_TEXT_SECONDS:-15}}
seed=${6:-${SOAK_SEED:-1}}
for tool in xvfb-run xdotool openssl; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
peer_pid=""
cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  wait 2>/dev/null
  if [ -n "${SOAK_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
client_log="$work/app/Brindlemark/tavik_log.txt"
fail() {
  echo "FAIL: $* (seed $seed)"
  echo "--- events"; grep -v '^line \|^tline ' "$work/events.txt" | tail -n 40
  [ -f "$client_log" ] && { echo "--- client log"; tail -n 40 "$client_log"; }
  [ -f "$work/client_out.txt" ] && { echo "--- client output"; tail -n 40 "$work/client_out.txt"; }
  exit 1
}
source "$support/gui_session.sh"

events="$work/events.txt"
"$peer" "$events" "$keys" "$rpc_seconds" "$text_seconds" "$seed" > "$work/peer_out.txt" 2>&1 &
peer_pid=$!
wait_for_line "$events" '^ready ' 120 || fail "the hostile server never got ready"
ready=$(grep '^ready ' "$events")
rpc_port=$(sed -n 's/.* rpc=\([0-9]*\).*/\1/p' <<<"$ready")
text_port=$(sed -n 's/.* text=\([0-9]*\).*/\1/p' <<<"$ready")
ca=$(sed -n 's/.* ca=\(.*\)$/\1/p' <<<"$ready")

mkdir -p "$work/app"
APPDATA="$work/app" TEXT_PORT="$text_port" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  client=$0 work=$1 events=$2
  source "$3/gui_session.sh"
  shift 4
  "$client" "$@" > "$work/client_out.txt" 2>&1 &
  pid=$!
  error() { echo "$*" >> "$work/error.txt"; }
  finish() { kill $pid 2>/dev/null; wait $pid; exit 0; }
  sample() { grep -E "^(VmRSS|VmHWM)" /proc/$pid/status 2>/dev/null | tr "\n" " " >> "$work/rss.txt"; echo >> "$work/rss.txt"; }
  # Popups of the hostile server are windows of their own: the probe goes to the main window.
  probe() {
    find_main_window 10 && focus_main_window || { error "no main window to type into ($1)"; return 1; }
    line "$1"
    # Whatever else the client sent on that line (answers to telnet commands) may stand before it.
    wait_for_line "$events" "^$2.*$1(\||$)" 90 || { error "\"$1\" did not reach the server"; return 1; }
    sample
  }
  find_main_window || { error "window never appeared"; finish; }
  focus_main_window || error "the window never took the keyboard focus"
  wait_for_line "$events" "^version " 60 || { error "the client never announced itself"; finish; }
  # One phase: a typed probe every few seconds until the server says the phase is over.
  soak_phase() {
    local done_event=$1 probe_word=$2 seen_as=$3 n=0
    until grep -q "^$done_event" "$events"; do
      kill -0 $pid 2>/dev/null || { error "the client ended before \"$done_event\""; finish; }
      n=$((n + 1))
      probe "$probe_word $n" "$seen_as" || finish
      sleep 3
    done
    probe "$probe_word after" "$seen_as" || finish
  }
  soak_phase "rpc done" probe "line "
  find_main_window 10 && focus_main_window
  line "//disconnect"
  line "sconnect $TEXT_PORT"
  wait_for_line "$events" "^text connected" 60 || { error "the client never connected to the text port"; finish; }
  soak_phase "text done" tprobe "tline "
  kill -0 $pid 2>/dev/null || error "the client ended after the soak"
  finish
' "$client" "$work" "$events" "$support" --host 127.0.0.1 --rpc-port "$rpc_port" --text-port "$text_port" \
  --ca-file "$ca" --root-key "$keys/root.pub" --client-key "$keys/client.sealed" \
  --client-key-passphrase-file "$keys/client.passphrase"
[ -f "$work/error.txt" ] && fail "$(cat "$work/error.txt")"

echo "soak: seed $seed, ${rpc_seconds} s over RPC ($(sed -n 's/^rpc done //p' "$events") MB), ${text_seconds} s over text ($(sed -n 's/^text done //p' "$events") MB)"
echo "probes answered: $(grep -c '^line probe' "$events") over RPC, $(grep -c '^tline tprobe' "$events") over text"
grep '^count ' "$events" | sed 's/^count /  sent: /'
echo "memory samples (kB):"; sed 's/^/  /' "$work/rss.txt"
echo "peak RSS: $(tail -n 1 "$work/rss.txt" | sed -n 's/.*VmHWM:[^0-9]*\([0-9]*\).*/\1/p') kB"
echo "limits reached:"
for limit in "channels already" "popups already" "sound names known" "more than [0-9]* members" "maps already waiting" \
             "history limit of"; do
  found=$(grep -E -m 1 -- "$limit" "$client_log")
  echo "  ${found:-(not reached: $limit)}"
done
for required in "channels already" "popups already" "more than [0-9]* members"; do
  grep -Eq -- "$required" "$client_log" || fail "the client never logged the limit \"$required\""
done
echo "PASS"
