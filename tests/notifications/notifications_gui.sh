#!/usr/bin/env bash
# Desktop notifications from the real client under Xvfb against the demo server, on a private
# D-Bus session whose notification service is a small fake that records every Notify call. A
# second player on the text port gossips and speaks: while the client has the focus nothing is
# notified; once another window has it, the gossip arrives as one notification titled "gossip",
# the line naming the client's character as one titled "Brindlemark", and the window asks for
# attention (the urgency hint). Every check waits with a deadline.
# Usage: notifications_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run xdotool dbus-run-session xmessage xprop; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c "import dbus, gi" 2>/dev/null || { echo "SKIP: python3-dbus or python3-gi is not installed"; exit 77; }
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- notifications"; cat "$work/notified.txt" 2>/dev/null
  echo "--- client log"; grep -E "main output|notifications_part" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 30
  exit 1
}

demo_environment "$work" "$build_dir" 3
# The private bus would otherwise start the accessibility services for the client.
export NO_AT_BRIDGE=1
touch "$work/player-commands.txt"

dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; here=$3
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  /usr/bin/python3 "$here/fake_notification_service.py" "$work/notified.txt" "$work/service-ready.txt" \
    > "$work/service.txt" 2>&1 &
  service=$!
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  stop() { kill $client $service ${player:-} 2>/dev/null; wait $client 2>/dev/null; }
  failed() { echo "$*" > "$work/failure.txt"; stop; exit 0; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  player_does() { echo "$1" >> "$work/player-commands.txt"; }

  wait_for_line "$work/service-ready.txt" ready 20 || failed "the fake notification service never started"
  wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from" 10 || failed "the client did not take //debuglevel 3"
  type_line Notified
  type_line y
  type_line notified-pass
  type_line notified-pass
  wait_for_line "$server_log" "Notified. is playing" 30 || failed "the client character never entered the game"

  python3 "$here/text_player.py" "$BRINDLEMARK_TEXT_PORT" "$BRINDLEMARK_DEMO_DIR/ca-cert.pem" Gossiper \
    gossiper-pass "$work/player-commands.txt" "$work/player.txt" > "$work/player-errors.txt" 2>&1 &
  player=$!
  wait_for_line "$server_log" "Gossiper. is playing" 30 || failed "the second player never entered the game"

  # The client has the focus: its player reads the message, nothing is notified.
  player_does "gossip while you look"
  wait_for_line "$log" "while you look" 20 || failed "the first gossip never reached the client"

  xmessage -title other-window "another program" &
  other=$!
  other_window=""
  deadline=$((SECONDS + 20))
  while [ -z "$other_window" ] && [ $SECONDS -lt $deadline ]; do
    other_window=$(xdotool search --onlyvisible --name "^other-window$" 2>/dev/null | head -n 1)
    sleep 0.1
  done
  [ -n "$other_window" ] || failed "the other window never appeared"
  window=$other_window
  focus_main_window || failed "the other window never took the focus"
  main=$(xdotool search --onlyvisible --name "^Brindlemark" | head -n 1)

  player_does "gossip when you are away"
  wait_for_line "$work/notified.txt" "when you are away" 20 || failed "the gossip in the background was not notified"
  player_does "say a word for Notified"
  wait_for_line "$work/notified.txt" "a word for Notified" 20 || failed "the line naming the character was not notified"
  deadline=$((SECONDS + 10))
  until xprop -id "$main" WM_HINTS 2>/dev/null | grep -qi urgency || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
  xprop -id "$main" WM_HINTS > "$work/hints.txt" 2>&1

  echo ok > "$work/passed.txt"
  kill $other 2>/dev/null
  player_does quit
  stop
' _ "$work" "$source_dir" "$here"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 5 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 5 "$work/client.txt")"
grep -q "while you look" "$work/notified.txt" && fail "a notification came while the client had the focus"
[ "$(grep -c "when you are away" "$work/notified.txt")" = 1 ] || fail "the gossip was not notified exactly once"
grep -qP "^gossip\t.*Gossiper.*when you are away" "$work/notified.txt" ||
  fail "the gossip notification lacks the channel title or the message"
grep -qP "^Brindlemark\t.*a word for Notified" "$work/notified.txt" ||
  fail "the mention notification lacks the title Brindlemark or the line"
grep -qi urgency "$work/hints.txt" || fail "the window did not ask for attention: $(cat "$work/hints.txt")"
echo "desktop notifications: ok"
