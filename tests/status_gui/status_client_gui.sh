#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb: the health, mana and movement bars, the
# status bar with its sky picture and ping, and the group display reach the screen; a fight brings
# up the enemy bar and takes health off the player's bar; the Control keys that switch the health
# bars and the group display remove those widgets and bring them back. Every check waits for the
# screen with a deadline. Each widget is looked for inside its own rectangle: where the widget
# logged it was placed, moved to the screen by where the scrollback says it went, so the game's
# text (in any font) never counts towards a widget.
# Usage: status_client_gui.sh SOURCE_DIR BUILD_DIR GRAB_SCREEN
set -u
source_dir=$1
build_dir=$2
grab=$3
check="$source_dir/tests/status_gui/screen_check.py"
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/counts.txt" ] && echo "last screen: $(cat "$work/counts.txt")"
  [ -n "${BRINDLEMARK_KEEP_SCREENSHOT:-}" ] && [ -f "$work/shot.ppm" ] && cp "$work/shot.ppm" "$BRINDLEMARK_KEEP_SCREENSHOT"
  exit 1
}

demo_environment "$work" "$build_dir" 2

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; grab=$3; check=$4
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; touch "$work/fight_over"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  wait_log() { wait_for_line "$work/demo/server.log" "$1" 30; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  # The screen rectangles of the status display, the status bar and the group display, as
  # NAME=X,Y,WIDTH,HEIGHT, from where each was last placed. A widget the last layout left out
  # keeps the rectangle it had, where a bar that failed to go would still be seen.
  regions() {
    local placed cx cy sx sy name line x y w h
    placed=$(grep "main_output_part::apply_layout(), at" "$log" | tail -n 1)
    if [ -n "$placed" ]; then
      read -r cx cy sx sy <<< "$(sed -E "s/.*at \((-?[0-9]+), (-?[0-9]+)\).*\(screen (-?[0-9]+), (-?[0-9]+)\).*/\1 \2 \3 \4/" <<< "$placed")"
      for name in status_display status_bar group_display; do
        line=$(grep "${name}_part::apply_layout(), at" "$log" | tail -n 1)
        [ -n "$line" ] || continue
        read -r x y w h <<< "$(sed -E "s/.*at \((-?[0-9]+), (-?[0-9]+)\) ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/" <<< "$line")"
        echo "$name=$((x + sx - cx)),$((y + sy - cy)),$w,$h" > "$work/rect.$name"
      done
    fi
    cat "$work"/rect.* 2>/dev/null
  }
  # Only the part of the screen around the three widgets is taken: on a busy machine a whole
  # screen takes long enough to miss a short change. The blue theme frames the group display in
  # 3030c0.
  counts() {
    local rects box
    rects=$(regions)
    [ -n "$rects" ] || { echo "no widget placed yet" > "$work/counts.txt"; return 1; }
    box=$(printf "%s\n" "$rects" | sed "s/.*=//" | awk -F, "NR == 1 { l = \$1; t = \$2; r = \$1 + \$3; b = \$2 + \$4 }
      { if (\$1 < l) l = \$1; if (\$2 < t) t = \$2; if (\$1 + \$3 > r) r = \$1 + \$3; if (\$2 + \$4 > b) b = \$2 + \$4 }
      END { l = l < 2 ? 0 : l - 2; t = t < 2 ? 0 : t - 2; print l, t, r - l + 2, b - t + 2 }")
    set -- $box
    "$grab" "$work/shot.ppm" "$@" &&
      "$check" "$work/shot.ppm" "origin=$1,$2" $rects 3030c0 > "$work/counts.txt"
  }
  value() { tr " " "\n" < "$work/counts.txt" | sed -n "s/^$1=//p"; }
  # wait_screen NAME TEST NUMBER SECONDS: until the count of NAME passes the shell test.
  wait_screen() {
    local end=$(( $(date +%s) + $4 ))
    while :; do
      counts && [ "$(value "$1")" -"$2" "$3" ] && return 0
      [ "$(date +%s)" -ge "$end" ] && return 1
      sleep 0.3
    done
  }

  # Starting the demo server and the client may take most of a minute beside other GUI tests.
  wait_for_line "$work/demo/server.log" "authenticated as" 90 || failed "client never authenticated"
  find_main_window && focus_main_window || failed "the main window never took the keyboard"
  # Level 3 logs where the widgets went, level 2 where the scrollback went on the screen.
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from 1 to 3" 10 || failed "the client did not take //debuglevel 3"
  type_line Statler
  type_line y
  type_line status-pass
  type_line status-pass
  wait_log "Statler. is playing" || failed "the character never entered the game"

  wait_screen health gt 200 10 || failed "no health bar"
  wait_screen mana gt 200 5 || failed "no mana bar"
  wait_screen movement gt 200 5 || failed "no movement bar"
  wait_screen sky gt 500 10 || failed "no sky picture in the status bar"
  wait_screen status_bar gt 0 5 || failed "no status bar"
  wait_screen 3030c0 gt 100 10 || failed "no group display"
  # The first keepalive measures the ping some 30 seconds after the connection.
  wait_screen ping gt 5 50 || failed "no ping in the status bar"

  type_line "open south"
  type_line south
  type_line down
  wait_screen health gt 200 5 || failed "health bar gone"
  full_health=$(value health)
  # The player heals within a second or two of the fight, so the status display is taken over
  # and over in the background for the whole fight, and the dip looked for in all of it.
  vitals=$(regions | sed -n "s/^status_display=//p")
  [ -n "$vitals" ] || failed "the status display was never placed"
  ( i=0
    while [ ! -f "$work/fight_over" ] && [ $i -lt 400 ]; do
      "$grab" "$work/fight_$i.ppm" ${vitals//,/ }
      i=$((i + 1))
      sleep 0.05
    done ) &
  grabber=$!
  type_line "kill rat"
  wait_screen enemy gt 100 10 || failed "no enemy bar in the fight"
  wait_screen enemy lt 20 30 || failed "the enemy bar did not empty when the fight ended"
  touch "$work/fight_over"
  wait $grabber
  lowest=$("$check" lowest health "origin=${vitals%%,*},$(cut -d, -f2 <<< "$vitals")" "status_display=$vitals" "$work"/fight_*.ppm)
  # The rat bites a companion now and then instead; only a bite on the player takes health.
  bites=$(grep -c "hits you (" "$log")
  [ "$bites" -eq 0 ] || [ "$lowest" -lt "$full_health" ] ||
    failed "the fight took no health off the bar ($lowest of $full_health pixels at the lowest, $bites bites)"
  echo "fight: $bites bites on the player, health bar $full_health pixels, $lowest at the lowest" > "$work/fight.txt"

  # Control P switches the health bars off and on again.
  xdotool key ctrl+p
  wait_screen health lt 20 5 || failed "Control P left the health bar"
  wait_screen mana eq 0 2 || failed "Control P left the mana bar"
  xdotool key ctrl+p
  wait_screen mana gt 100 5 || failed "Control P did not bring the bars back"

  # The rat gave experience; Control Shift 5 switches the experience bar off and on again.
  wait_screen experience gt 100 5 || failed "no experience after the kill"
  xdotool key ctrl+shift+5
  wait_screen experience lt 20 5 || failed "Control Shift 5 left the experience bar"
  xdotool key ctrl+shift+5
  wait_screen experience gt 100 5 || failed "Control Shift 5 did not bring the experience bar back"

  # Control Shift 2 switches the group display off and on again.
  counts
  framed=$(value 3030c0)
  [ "$framed" -gt 100 ] || failed "no group display frame before Control Shift 2"
  xdotool key ctrl+shift+2
  wait_screen 3030c0 lt $((framed / 4)) 5 || failed "Control Shift 2 left the group display"
  xdotool key ctrl+shift+2
  wait_screen 3030c0 gt $((framed * 9 / 10)) 5 || failed "Control Shift 2 did not bring the group display back"

  echo ok > "$work/passed.txt"
  type_line quit
  wait_for_line "$work/demo/server.log" "closing, reason" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir" "$grab" "$check"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(cat "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(cat "$work/client.txt")"
cat "$work/fight.txt"
echo "status widgets in the client: ok"
