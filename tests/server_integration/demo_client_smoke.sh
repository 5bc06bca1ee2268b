#!/usr/bin/env bash
# The real client against the demo server under Xvfb, started the way the run command starts
# them (scripts/demo-start.sh) with temporary folders and free ports: the client connects and
# authenticates by itself, a character is created by typing into its window, and the world's
# first room reaches the screen (the server logs the character in; a screenshot is kept).
# Usage: demo_client_smoke.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/demo/server.log" ] && cat "$work/demo/server.log"; exit 1; }

demo_environment "$work" "$build_dir"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2
  source "$source_dir/tests/support/gui_session.sh"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  server_log="$work/demo/server.log"
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  if wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window; then
    type_line Smokey
    type_line y
    type_line smoke-pass
    type_line smoke-pass
    # Logged in, the client lays out the playing window and reports its display settings.
    wait_for_line "$server_log" "status report: tvkstatus" 30 || echo "the character never entered the game" > "$work/failure.txt"
    type_line north
    # The soundpack updater starts five seconds after boot and records what it fetched.
    manifest="$APPDATA/Brindlemark/soundpack/update_manifest.lst"
    deadline=$((SECONDS + 30))
    until [ -s "$manifest" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
    import -window root "$work/screen.png" 2>/dev/null
    type_line quit
    wait_for_line "$server_log" "closing, reason .*character .Smokey." 30
  else
    echo "client never authenticated" > "$work/failure.txt"
  fi
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(cat "$work/client.txt")"
grep -q "client version" "$work/demo/server.log" || fail "the client never announced its version"
[ -s "$APPDATA/Brindlemark/soundpack/update_manifest.lst" ] || fail "the soundpack updater never updated from the demo web site"
grep -q "movement/footstep" "$APPDATA/Brindlemark/soundpack/update_manifest.lst" ||
  fail "the updated manifest does not list the demo sounds"
grep -q "character 'Smokey'" "$work/demo/server.log" || fail "no character was played"
grep -qi "^Smokey" "$work/demo/accounts.txt" 2>/dev/null || grep -qi "smokey" "$work/demo/accounts.txt" \
  || fail "the new character was not saved"
if [ -n "${BRINDLEMARK_KEEP_SCREENSHOT:-}" ] && [ -f "$work/screen.png" ]; then
  cp "$work/screen.png" "$BRINDLEMARK_KEEP_SCREENSHOT"
fi
echo "demo client smoke: ok"
