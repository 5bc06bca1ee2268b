#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb: the chronicle fills the scrollback,
# Control F and a word find its one line far back and paint it highlighted, Enter and Shift Enter
# move between matches, Escape returns to the live view and the keyboard to the command line; then
# a fight goes on while Page Up holds the view, and the screen shows the divider with the held
# text still and the live rows below it moving. Every check waits with a deadline.
# Usage: scrollback_client_gui.sh SOURCE_DIR BUILD_DIR GRAB_SCREEN
set -u
source_dir=$1
build_dir=$2
grab=$3
check="$source_dir/tests/scrollback_search/screen_check.py"
for tool in xvfb-run xdotool python3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/appdata/Brindlemark/tavik_log.txt" ] &&
    { echo "--- client log"; grep -E "krel_textctrl_model|find_bar" "$work/appdata/Brindlemark/tavik_log.txt" | tail -n 30; }
  [ -n "${BRINDLEMARK_KEEP_SCREENSHOT:-}" ] && [ -f "$work/shot.ppm" ] && cp "$work/shot.ppm" "$BRINDLEMARK_KEEP_SCREENSHOT"
  exit 1
}

demo_environment "$work" "$build_dir" 3

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; grab=$3; check=$4
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  # Waits until the server has run the command $1 of the character.
  wait_command() { wait_for_line "$server_log" "game_session::command\(\) - Scribe: .$1." 20; }

  wait_for_line "$server_log" "authenticated as" 60 || failed "client never authenticated"
  find_main_window && focus_main_window || failed "the main window never took the keyboard"
  type_line Scribe
  type_line y
  type_line scribe-pass
  type_line scribe-pass
  wait_for_line "$server_log" "Scribe. is playing" 30 || failed "the character never entered the game"
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from" || failed "the debug level did not change"

  # 1500 numbered lines: "Day 37:" ends up far back, above 1400 newer lines.
  type_line "chronicle 1500"
  wait_command chronicle || failed "the server never ran the chronicle"
  wait_for_line "$log" "Day 1500: " 20 || failed "the chronicle never reached the scrollback"

  xdotool key ctrl+f
  wait_for_line "$log" "find_bar_part::open\(\)" 10 || failed "Control F did not open the find bar"
  xdotool type --delay 40 "day 37:"
  wait_for_line "$log" "find\(\) - .day 37:.: 1 matches, current 0 at line [0-9]+, view [0-9]+ of [0-9]+, held" 10 ||
    failed "typing in the find bar did not find the one line far back"
  # The found line is painted on the current match ground, e68c00, inside the scrollback (its
  # screen rectangle as the window last placed it).
  read -r sw sh sx sy <<< "$(grep "main_output_part::apply_layout(), at" "$log" | tail -n 1 |
    sed -E "s/.*\) ([0-9]+) x ([0-9]+) \(screen (-?[0-9]+), (-?[0-9]+)\).*/\1 \2 \3 \4/")"
  [ -n "$sy" ] || failed "the scrollback was never placed"
  end=$((SECONDS + 10))
  until "$grab" "$work/shot.ppm" && [ "$("$check" count "$work/shot.ppm" e68c00 "$sx" "$sy" "$sw" "$sh")" -gt 150 ]; do
    [ $SECONDS -ge $end ] && failed "the match is not highlighted on the screen"
    sleep 0.3
  done
  # "day 37" also matches days 370 to 379: Enter goes further back, Shift Enter comes back.
  xdotool key BackSpace
  wait_for_line "$log" "find\(\) - .day 37.: 11 matches, current 10 at" 10 || failed "the shorter word was not searched"
  xdotool key Return
  wait_for_line "$log" "find_older\(\) - .day 37.: 11 matches, current 9 at" 10 ||
    failed "Enter did not go to the next match further back"
  xdotool key shift+Return
  wait_for_line "$log" "find_newer\(\) - .day 37.: 11 matches, current 10 at" 10 ||
    failed "Shift Enter did not go to the next match towards the end"

  xdotool key Escape
  wait_for_line "$log" "end_search\(\) - .*following" 10 || failed "Escape did not end the search and follow"
  # The keyboard is back in the command line: open the way to the cellar.
  type_line "open south"
  wait_command "open" || failed "after Escape the command line did not get the keyboard back"
  type_line south
  wait_command south || failed "could not walk south"
  type_line down
  wait_command down || failed "could not walk down"
  type_line "chronicle 100"
  wait_for_line "$log" "Day 100: " 20 || failed "the second chronicle never arrived"

  # The fight writes a line every round (bare hands make it last); Page Up holds the view back
  # while it goes on.
  type_line "remove"
  wait_command remove || failed "could not put the sword away"
  type_line "kill rat"
  wait_command kill || failed "the fight never started"
  splits=$(grep -c "render() - split view, live rows 8" "$log")
  xdotool key Prior
  wait_for_count "$log" "render\(\) - split view, live rows 8" $((splits + 1)) 10 ||
    failed "holding the view did not split it"
  # Each round of the fight: the live pane shows it, the held text stays. Two screens in a row,
  # with fight text arriving between them, must differ below the divider and nowhere above it.
  # A screen with nothing new below the divider stays the one to compare with: on a loaded
  # machine the text of a round can reach the log well before the screen.
  "$grab" "$work/held1.ppm" || failed "no screenshot"
  end=$((SECONDS + 60))
  result=""
  while :; do
    outputs=$(grep -c "main output" "$log")
    "$grab" "$work/held2.ppm" || failed "no screenshot"
    result=$("$check" split "$work/held1.ppm" "$work/held2.ppm" 6060b0)
    echo "$result" >> "$work/split.txt"
    case "$result" in *" above=0 below="[1-9]*) break ;; esac
    [ $SECONDS -ge $end ] && failed "the live pane never changed under a still held view: $result"
    case "$result" in
      *" above=0 below=0") wait_for_count "$log" "main output" $((outputs + 1)) 2 ;;
      *) mv "$work/held2.ppm" "$work/held1.ppm" ;;
    esac
  done
  echo ok > "$work/passed.txt"
  type_line "flee"
  type_line "wield"
  type_line quit
  wait_for_line "$server_log" "closing, reason" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir" "$grab" "$check"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 5 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 5 "$work/client.txt")"
echo "split view: $(tail -n 1 "$work/split.txt")"
echo "scrollback search and split view in the client: ok"
