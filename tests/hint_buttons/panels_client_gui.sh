#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb: a click on a hint button, a function
# key and a direction button sends their commands (the server logs them); the Score popup opens
# from its button, shows the diverted score sheet, closes again, and after a restart of the client
# opens where it was moved to; with the channel window on, a gossip line reaches its tab and
# "(all)", marks the other tab, and shows in the main window in colour without tilde codes;
# Control 3 opens and closes the menu-only Journal; "//cclear" empties the channel window. Every
# step waits for what it expects with a deadline.
# Usage: panels_client_gui.sh SOURCE_DIR BUILD_DIR GRAB_SCREEN
set -u
source_dir=$1
build_dir=$2
grab=$3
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

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; grab=$3
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  wait_in() { wait_for_line "$1" "$2" "${3:-30}"; }
  wait_count() { wait_for_count "$1" "$2" "$3" 30; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  click() { xdotool mousemove --sync "$1" "$2" click 1; }
  start_client() {
    "$source_dir/scripts/demo-start.sh" > "$work/client_$1.txt" 2>&1 &
    client=$!
    find_main_window || failed "the main window never appeared"
    focus_main_window || failed "the main window never took the keyboard"
  }
  # The last screen position a panel traced: sets px, py (and ph for the rows).
  panel_at() {
    local found
    found=$(grep -E "^.*$1::layout\(\), at .*\(screen " "$log" | tail -n 1)
    px=$(sed -n "s/.*(screen \([0-9-]*\), \([0-9-]*\)).*/\1/p" <<<"$found")
    py=$(sed -n "s/.*(screen \([0-9-]*\), \([0-9-]*\)).*/\2/p" <<<"$found")
    ph=$(sed -n "s/.*height \([0-9]*\).*/\1/p" <<<"$found")
    [ -n "$px" ] && [ -n "$py" ]
  }
  popup_window() { xdotool search --onlyvisible --name "^Character Score\$" 2>/dev/null | head -n 1; }
  wait_popup() {  # wait_popup shown|hidden
    for _ in $(seq 1 100); do
      if [ -n "$(popup_window)" ]; then [ "$1" = shown ] && return 0; else [ "$1" = hidden ] && return 0; fi
      sleep 0.1
    done
    return 1
  }
  score_button() {  # the Score button: second in the row, the newer Who popup comes first
    panel_at krel_popup_manager || failed "no popup row traced"
    local side=$(( ph - 7 ))
    click $(( px + 4 + side + 4 + side / 2 )) $(( py + 4 + side / 2 ))
  }

  # --- First session: buttons, a popup opened, filled, moved and closed ----------------------
  start_client 1
  wait_in "$server_log" "authenticated as" 90 || failed "client never authenticated"
  type_line "//debuglevel 3"
  type_line Panelist
  type_line y
  type_line panel-pass
  type_line panel-pass
  wait_in "$server_log" "Panelist. is playing" || failed "the character never entered the game"
  wait_in "$log" "krel_hint_buttons::layout\(\), at .*screen" || failed "the hint buttons were never placed"
  sleep 1

  panel_at krel_hint_buttons || failed "no hint column traced"
  click $(( px + 48 )) $(( py + 16 + 33 + 13 ))  # button 2, "Score"
  wait_in "$server_log" "Panelist: .score." 10 || failed "the Score hint button did not send its command"

  panel_at krel_fkey_manager || failed "no function-key row traced"
  side=$(( ph - 5 ))
  click $(( px + 3 + side + 3 + side / 2 )) $(( py + 3 + side / 2 ))  # F2
  wait_in "$server_log" "Panelist: .f02." 10 || failed "F2 did not send f02"

  score_button
  wait_popup shown || failed "the Score popup did not open from its button"
  wait_in "$server_log" "Panelist: .tvkwindow." 10 || failed "the server was not told the popup opened"
  wait_count "$server_log" "Panelist: .score." 2 || failed "the popup did not send its open command"
  popup=$(popup_window)
  # The diverted score sheet is drawn in the window: bright text pixels inside its area.
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  lit=0
  for _ in $(seq 1 50); do
    "$grab" "$work/shot.ppm"
    lit=$(python3 - "$work/shot.ppm" $X $Y $WIDTH $HEIGHT <<PY
import sys
data = open(sys.argv[1], "rb").read().split(maxsplit=4)
w = int(data[1]); pixels = data[4]
x0, y0, ww, hh = map(int, sys.argv[2:6])
n = 0
for y in range(y0, y0 + hh):
    row = pixels[(y * w + x0) * 3:(y * w + x0 + ww) * 3]
    n += sum(1 for i in range(0, len(row), 3) if row[i] + row[i + 1] + row[i + 2] > 300)
print(n)
PY
)
    [ "$lit" -gt 200 ] && break
    sleep 0.2
  done
  [ "$lit" -gt 200 ] || failed "no diverted text in the popup window ($lit lit pixels)"
  xdotool windowmove "$popup" 333 222
  for _ in $(seq 1 50); do
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    [ "$X" = 333 ] && [ "$Y" = 222 ] && break
    sleep 0.1
  done
  score_button
  wait_popup hidden || failed "the popup did not close from its button"
  wait_count "$server_log" "Panelist: .tvkwindow." 2 || failed "the server was not told the popup closed"

  type_line quit
  wait_in "$log" "To log in again" 20 || failed "the client did not show the disconnection"
  type_line "//quit"
  for _ in $(seq 1 100); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
  wait $client 2>/dev/null
  config="$APPDATA/Brindlemark/char_configs/Panelist.cfg"
  grep -q "<name>Score</name>" "$config" || failed "the popup geometry was not saved"
  sed -i -e "s|<channel_window_enable>0</channel_window_enable>|<channel_window_enable>1</channel_window_enable>|" \
    -e "s|<direction_button_enable>0</direction_button_enable>|<direction_button_enable>1</direction_button_enable>|" \
    "$config"

  # --- Second session: the popup comes back where it was; the channel window ------------------
  : > "$log.mark"
  start_client 2
  wait_count "$server_log" "authenticated as" 2 || failed "the second client never authenticated"
  type_line "//debuglevel 3"
  type_line Panelist
  type_line panel-pass
  wait_count "$server_log" "Panelist. is playing" 2 || failed "the character never came back"
  sleep 1
  # The direction buttons, switched on in the configuration: N is lit in the square and walks.
  wait_in "$log" "krel_direction_buttons::layout\(\), at .*screen" || failed "the direction buttons were never placed"
  panel_at krel_direction_buttons || failed "no direction panel traced"
  click $(( px + 48 )) $(( py + 48 ))
  wait_in "$server_log" "Panelist: .north." 10 || failed "the N button did not walk north"
  score_button
  wait_popup shown || failed "the popup did not open after the restart"
  popup=$(popup_window)
  for _ in $(seq 1 50); do
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    [ "$X" = 333 ] && [ "$Y" = 222 ] && break
    sleep 0.1
  done
  [ "$X" = 333 ] && [ "$Y" = 222 ] || failed "the popup reopened at $X, $Y instead of 333, 222"
  score_button
  wait_popup hidden || failed "the popup did not close after the restart"

  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
  # Control 3: the third popup counting the buttons first, the menu-only Journal.
  journal() { xdotool search --onlyvisible --name "^Adventurer.s Journal\$" 2>/dev/null | head -n 1; }
  xdotool key ctrl+3
  for _ in $(seq 1 50); do [ -n "$(journal)" ] && break; sleep 0.1; done
  [ -n "$(journal)" ] || failed "Control 3 did not open the menu-only Journal"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
  xdotool key ctrl+3
  for _ in $(seq 1 50); do [ -z "$(journal)" ] && break; sleep 0.1; done
  [ -z "$(journal)" ] || failed "Control 3 did not close the Journal again"
  type_line "gossip hello from the panels"
  wait_in "$log" "display_tilde_text\(\), tab .gossip. state 1" 10 || failed "the gossip tab was not marked unread"
  wait_in "$log" "display_tilde_text\(\), tab .\(all\). state 0, shown" 10 || failed "(all) did not show the line"
  # The main window gets the same line in its colours (the trace shows the escape sequences).
  for _ in $(seq 1 50); do
    grep -Pq "main output .\x1b\[36m\[gossip\] \x1b\[33mPanelist\x1b\[37m: hello from the panels" "$log" && break
    sleep 0.1
  done
  grep -Pq "main output .\x1b\[36m\[gossip\] \x1b\[33mPanelist" "$log" || failed "the main window lacks the coloured line"
  grep -q "main output .~C\[gossip\]" "$log" && failed "the main window shows raw tilde codes"
  type_line "//cclear"
  wait_in "$log" "clear_channels\(\), 2 tabs" 10 || failed "//cclear did not empty the channel window"
  echo ok > "$work/passed.txt"
  type_line quit
  wait_in "$log" "To log in again" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir" "$grab"

[ -n "${BRINDLEMARK_KEEP_LOG:-}" ] && cp "$APPDATA/Brindlemark/tavik_log.txt" "$BRINDLEMARK_KEEP_LOG"
[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(cat "$work"/client_*.txt 2>/dev/null)"
echo "button panels, popups and channels in the client: ok"
