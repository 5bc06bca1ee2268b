#!/usr/bin/env bash
# Tab completion in the real client under Xvfb against the demo server: a word of the room's
# description, which only the server printed, is completed by Tab; Tab again cycles to the next
# match and Shift Tab goes back; what was typed at the password prompt is never offered. What
# reaches the server is read back from the main output's trace (debug level 3).
# Usage: completion_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- client log"; grep -E "main output" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 30
  exit 1
}

demo_environment "$work" "$build_dir" 3

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  shown() { wait_for_line "$log" "$1" 20; }

  wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from" 10 || failed "the client did not take //debuglevel 3"
  type_line Completer
  type_line y
  type_line quokkapass
  type_line quokkapass
  wait_for_line "$server_log" "Completer. is playing" 30 || failed "the character never entered the game"

  type_line look
  shown "Cobbles worn smooth" || failed "the room was not shown"
  xdotool type --delay 20 "say cob"
  xdotool key --delay 80 Tab Return
  shown "You say, .Cobbles[^a-zA-Z ]" || failed "Tab did not complete a word the server printed"

  type_line "say zephyrone zephyrtwo"
  shown "You say, .zephyrone zephyrtwo[^a-zA-Z ]" || failed "the server did not repeat the words"
  # Most recent first, and within a line the later word first: zephyrtwo, then zephyrone.
  xdotool type --delay 20 "say zep"
  xdotool key --delay 80 Tab Tab shift+Tab
  xdotool type --delay 20 " and zep"
  xdotool key --delay 80 Tab Tab Return
  shown "You say, .zephyrtwo and zephyrone[^a-zA-Z ]" || failed "Tab did not cycle or Shift Tab did not go back"

  xdotool type --delay 20 "say quok"
  xdotool key --delay 80 Tab Return
  shown "You say, .quok[^a-zA-Z ]" || failed "the password was offered as a completion"

  echo ok > "$work/passed.txt"
  type_line quit
  wait_for_line "$server_log" "closing, reason" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 5 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 5 "$work/client.txt")"
echo "tab completion in the client: ok"
