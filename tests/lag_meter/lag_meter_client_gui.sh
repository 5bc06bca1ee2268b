#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb: the lag meter, off at first, is
# switched on from the Preferences menu; its strip appears above the command line where the
# layout pass puts the meter's request, and a graph is drawn in it once the first keepalive has
# measured the lag (some 30 seconds after the connection). Switched off from the menu, the
# strip goes; switched on again and the program ended, the character's file keeps it on. Every
# look at the screen is a shot of the meter's own rectangle, before and after, and every check
# waits with a deadline.
# Usage: lag_meter_client_gui.sh SOURCE_DIR BUILD_DIR GRAB_SCREEN LAYOUT_REPLAY
set -u
source_dir=$1
build_dir=$2
grab=$3
replay=$4
pixels="$source_dir/tests/lag_meter/meter_pixels.py"
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/counts.txt" ] && echo "last shot: $(cat "$work/counts.txt")"
  exit 1
}

demo_environment "$work" "$build_dir" 2

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; grab=$3; replay=$4; pixels=$5
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  # A menu opens with its first entry selected; "&Preferences" shares its mnemonic with "&Popups",
  # so it is reached from "&File". "La&g Meter" is the one entry there with the mnemonic g.
  keys() { for k in "$@"; do xdotool key --delay 120 "$k"; done; }
  # The offset "DX DY" from the client area of the window to the screen, from where the scrollback
  # says it went.
  screen_offset() {
    grep "main_output_part::apply_layout(), at" "$log" | tail -n 1 |
      sed -E "s/.*at \((-?[0-9]+), (-?[0-9]+)\).*\(screen (-?[0-9]+), (-?[0-9]+)\).*/\1 \2 \3 \4/" |
      awk "{ print \$3 - \$1, \$4 - \$2 }"
  }
  # The screen rectangle "X Y WIDTH HEIGHT" a strip as tall as the meter would get: the layout pass
  # run again on the inputs of the last layout with one more request, which goes last.
  expected_rect() {
    local dx dy
    read -r dx dy <<< "$(screen_offset)"
    grep "krel_mw::layout_now() - inputs:" "$log" | tail -n 1 | sed "s/\$/ request=above_command_line:height=48/" | "$replay" |
      awk -v dx="$dx" -v dy="$dy" "/^request/ { r = (\$2 + dx) \" \" (\$3 + dy) \" \" \$4 \" \" \$5 } END { print r }"
  }
  # Where the meter placed itself, on the screen.
  placed_rect() {
    local dx dy
    read -r dx dy <<< "$(screen_offset)"
    grep "lag_meter_part::apply_layout(), at" "$log" | tail -n 1 |
      sed -E "s/.*at \((-?[0-9]+), (-?[0-9]+)\) ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/" |
      awk -v dx="$dx" -v dy="$dy" "{ print \$1 + dx, \$2 + dy, \$3, \$4 }"
  }
  # counts RECT: the meter colours inside the rectangle.
  counts() { "$grab" "$work/shot.ppm" $1 && "$pixels" "$work/shot.ppm" > "$work/counts.txt"; }
  value() { tr " " "\n" < "$work/counts.txt" | sed -n "s/^$1=//p"; }
  # wait_screen RECT NAME TEST NUMBER SECONDS: until the count of NAME in RECT passes the test.
  wait_screen() {
    local end=$(( $(date +%s) + $5 ))
    while :; do
      counts "$1" && [ "$(value "$2")" -"$3" "$4" ] && return 0
      [ "$(date +%s)" -ge "$end" ] && return 1
      sleep 0.3
    done
  }

  wait_for_line "$work/demo/server.log" "authenticated as" 90 || failed "client never authenticated"
  find_main_window && focus_main_window || failed "the main window never took the keyboard"
  # Level 3 logs the inputs of the layout pass and the menu entry, level 2 where the scrollback went.
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from 1 to 3" 10 || failed "the client did not take //debuglevel 3"
  type_line Waldorf
  type_line y
  type_line meter-pass
  type_line meter-pass
  wait_for_line "$work/demo/server.log" "Waldorf. is playing" 30 || failed "the character never entered the game"
  grep -q "lag_meter_part::apply_layout" "$log" && failed "the meter was placed before it was switched on"

  # Before: where the strip will go, the game text and the command line, none of the meter.
  wait_for_line "$log" "main_output_part::apply_layout\(\), at" 10 || failed "the scrollback was never placed"
  before=$(expected_rect)
  [ -n "$before" ] || failed "no rectangle for a strip above the command line"
  counts "$before"
  [ "$(value background)" -lt 50 ] || failed "the meter colours were on screen before it was switched on"

  keys alt+f Right g
  wait_for_line "$log" "lag_meter_part - menu entry chosen" 10 || failed "Preferences > Lag Meter did not reach the meter"
  wait_for_line "$log" "lag_meter_part::apply_layout\(\), at" 10 || failed "the meter was never placed"
  after=$(placed_rect)
  [ "$after" = "$before" ] || failed "the strip went to $after, not to $before"
  set -- $after
  wait_screen "$after" background gt $(($3 * $4 / 3)) 10 || failed "no lag meter strip in its rectangle"
  # The first keepalive measures the lag some 30 seconds after the connection.
  wait_screen "$after" graph gt 8 60 || failed "no graph in the lag meter"

  keys alt+f Right g
  wait_for_count "$log" "lag_meter_part - menu entry chosen" 2 10 || failed "the second menu choice did not reach the meter"
  wait_screen "$after" background lt 50 10 || failed "switched off, the meter strip stayed"
  grep -q "the lag meter is hidden" "$log" || failed "switched off, the meter did not say it was hidden"

  keys alt+f Right g
  wait_screen "$after" background gt $(($3 * $4 / 3)) 10 || failed "switched on again, no strip"
  type_line quit
  wait_for_line "$work/demo/server.log" "closing, reason" 20 || failed "the character did not leave"
  wait_for_line "$log" "reconnect_policy::connection_closed" 20 || failed "the client did not see the connection close"
  keys alt+f End Return
  for i in $(seq 1 200); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
  kill -0 $client 2>/dev/null && failed "File > Save and Quit did not end the program"
  grep -q "<lag_meter_enable>1</lag_meter_enable>" "$APPDATA/Brindlemark/char_configs/Waldorf.cfg" ||
    failed "the character file does not keep the meter on: $(grep lag_meter "$APPDATA/Brindlemark/char_configs/Waldorf.cfg")"
  echo ok > "$work/passed.txt"
' _ "$work" "$source_dir" "$grab" "$replay" "$pixels"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 20 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 20 "$work/client.txt")"
echo "lag meter in the client: ok"
