#!/usr/bin/env bash
# The real client under Xvfb against a demo server that defines a hint button and a popup whose
# command is "//debugfilename <file>": a click on the button and opening the popup never run the
# client's own command (the file keeps its size and content, the debug log stays where it was and
# names the refusals), nothing of it reaches the server, and the client plays on. Every step
# waits for what it expects with a deadline.
# Usage: server_defined_client_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- client log"; tail -n 60 "$work/appdata/Brindlemark/tavik_log.txt" 2>/dev/null
  echo "--- server log"; tail -n 30 "$work/demo/server.log" 2>/dev/null
  exit 1
}
demo_environment "$work" "$build_dir" 3
printf 'export PATH=/usr/bin\nalias ll="ls -l"\n' > "$work/profile"
cp "$work/profile" "$work/profile.orig"
echo "//debugfilename $work/profile" > "$work/probe.txt"
export BRINDLEMARK_SERVER_OPTIONS="$BRINDLEMARK_SERVER_OPTIONS --probe-command $work/probe.txt"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  wait_in() { wait_for_line "$1" "$2" "${3:-30}"; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  click() { xdotool mousemove --sync "$1" "$2" click 1; }
  # The last screen position a panel traced: sets px, py (and ph for the rows).
  panel_at() {
    local found
    found=$(grep -E "^.*$1::layout\(\), at .*\(screen " "$log" | tail -n 1)
    px=$(sed -n "s/.*(screen \([0-9-]*\), \([0-9-]*\)).*/\1/p" <<<"$found")
    py=$(sed -n "s/.*(screen \([0-9-]*\), \([0-9-]*\)).*/\2/p" <<<"$found")
    ph=$(sed -n "s/.*height \([0-9]*\).*/\1/p" <<<"$found")
    [ -n "$px" ] && [ -n "$py" ]
  }
  unchanged() { cmp -s "$work/profile" "$work/profile.orig"; }

  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  find_main_window || failed "the main window never appeared"
  focus_main_window || failed "the main window never took the keyboard"
  wait_in "$server_log" "authenticated as" 90 || failed "client never authenticated"
  type_line "//debuglevel 3"
  type_line Prober
  type_line y
  type_line probe-pass
  type_line probe-pass
  wait_in "$server_log" "Prober. is playing" || failed "the character never entered the game"
  wait_in "$log" "krel_hint_buttons::layout\(\), at .*screen" || failed "the hint buttons were never placed"
  wait_in "$log" "krel_popup_manager::layout\(\), at .*screen" || failed "the popup row was never placed"

  # Button 4 follows Look, Score and Who without a gap: the server put "Probe" there.
  # A click that comes before the button is on the screen reaches the frame: click again.
  for _ in 1 2 3; do
    panel_at krel_hint_buttons || failed "no hint column traced"
    click $(( px + 48 )) $(( py + 16 + 3 * 33 + 13 ))
    wait_in "$log" "clicked\(\), display .Probe." 5 && break
  done
  grep -q "clicked(), display .Probe." "$log" || failed "the click did not reach the Probe button"
  wait_in "$log" "refused client command .//debugfilename" 10 || failed "the button line was not refused in the log"
  unchanged || failed "the hint button ran //debugfilename: the file changed"

  # The newest popup, Probe, leads the button row.
  for _ in 1 2 3; do
    panel_at krel_popup_manager || failed "no popup row traced"
    side=$(( ph - 7 ))
    click $(( px + 4 + side / 2 )) $(( py + 4 + side / 2 ))
    wait_in "$log" "krel_popup_button::toggle_state\(\), position" 5 && break
  done
  probe=""
  for _ in $(seq 1 100); do
    probe=$(xdotool search --onlyvisible --name "^Probe\$" 2>/dev/null | head -n 1)
    [ -n "$probe" ] && break
    sleep 0.1
  done
  [ -n "$probe" ] || failed "the Probe popup did not open from its button"
  wait_in "$server_log" "Prober: .tvkwindow." 10 || failed "the server was not told the popup opened"
  wait_for_count "$log" "refused client command .//debugfilename" 2 10 || failed "the popup line was not refused"
  unchanged || failed "the popup ran //debugfilename: the file changed"

  # The client plays on and still logs where it did; the server never heard the line.
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
  focus_main_window || failed "the main window did not take the keyboard back"
  type_line score
  wait_in "$server_log" "Prober: .score." 10 || failed "a typed line no longer reached the server"
  type_line "//echo still logging here"
  wait_in "$log" "still logging here" 10 || failed "the debug log moved away"
  kill -0 $client 2>/dev/null || failed "the client is gone"
  grep -q "debugfilename" "$server_log" && failed "the line was sent to the server"
  unchanged || failed "the file changed"
  echo ok > "$work/passed.txt"
  type_line quit
  wait_in "$log" "To log in again" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir"

[ -n "${BRINDLEMARK_KEEP_LOG:-}" ] && cp "$APPDATA/Brindlemark/tavik_log.txt" "$BRINDLEMARK_KEEP_LOG"
[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(cat "$work"/client.txt 2>/dev/null)"
cmp -s "$work/profile" "$work/profile.orig" || fail "the file changed after the session"
echo "server-defined lines in the client: ok"
