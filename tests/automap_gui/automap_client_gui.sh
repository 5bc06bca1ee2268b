#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb: the docked map shows the town in its
# terrain colours, slides when the player walks (a burst of screenshots changes, then settles),
# jolts when the player walks into a wall, and a click on the compass's north arrow makes the
# player walk north (the server's log shows the command); Control M hides and shows the map,
# Control ] and [ make it larger and smaller; the server's "automap disable" hides it and
# "automap flash" shows it with its border blinking.
# Then a second character whose configuration has layout 0 and the map undocked: the map floats
# in its own frame ("Brindlemark Map") and shows the town there; a third with layout 0 and the map
# docked: it shows in the top right quarter of the main output window.
# Every check waits for the screen or the log with a deadline.
# Usage: automap_client_gui.sh SOURCE_DIR BUILD_DIR GRAB_FRAMES
# BRINDLEMARK_KEEP_FRAMES=DIR keeps the screenshots, the client's debug log and the server log.
set -u
source_dir=$1
build_dir=$2
grab=$3
frames="$source_dir/tests/automap_gui/map_frames.py"
work=$(mktemp -d)
. "$source_dir/tests/support/demo_session.sh"
cleanup() {
  stop_demo "$work"
  if [ -n "${BRINDLEMARK_KEEP_FRAMES:-}" ]; then
    cp "$work"/*.ppm "$BRINDLEMARK_KEEP_FRAMES"/ 2>/dev/null
    cp "$APPDATA/Brindlemark/tavik_log.txt" "$work/demo/server.log" "$BRINDLEMARK_KEEP_FRAMES"/ 2>/dev/null
    cp -r "$APPDATA/Brindlemark/char_configs" "$BRINDLEMARK_KEEP_FRAMES"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

demo_environment "$work" "$build_dir" 3

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; grab=$3; frames=$4
  failed() {
    echo "$*" > "$work/failure.txt"
    "$grab" "$work/screen" 0 0 1280 1024 1 0
    kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0
  }
  wait_log() {
    for _ in $(seq 1 "${2:-300}"); do grep -q "$1" "$work/demo/server.log" 2>/dev/null && return 0; sleep 0.1; done
    return 1
  }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; sleep 0.5; }
  # The town and the field in the colours of the demo world.
  town=8c8c84 field=4f8f2f
  # The map view (the renderer, 165 x 165 at zoom 9) on the screen: set by locate_* below.
  view_x=0 view_y=0 view_w=165 view_h=165
  shot() { "$grab" "$work/$1" "$view_x" "$view_y" "$view_w" "$view_h" "${2:-1}" "${3:-0}"; }
  town_pixels() {
    shot view || { echo 0; return; }
    set -- $("$frames" colour "$work/view000.ppm" "$town" "$field")
    echo $(( $1 + $2 ))
  }
  # wait_town TEST NUMBER SECONDS
  wait_town() {
    local end=$(( $(date +%s) + $3 ))
    while :; do
      [ "$(town_pixels)" -"$1" "$2" ] && return 0
      [ "$(date +%s)" -ge "$end" ] && return 1
      sleep 0.3
    done
  }
  # Layout 2 docks the map (167 x 188) in the bottom-left corner, 2 pixels from the edges; the
  # view sits 1 pixel in and 22 down, under the header line.
  locate_docked() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    view_x=$((X + 2 + 1)); view_y=$((Y + HEIGHT - 188 - 2 + 22))
  }
  start_client() {
    "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
    client=$!
  }
  focus() {
    window=$(xdotool search --sync --onlyvisible --name "^Brindlemark( - Player.*)?\$" | head -1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
    sleep 1.5
  }

  start_client
  wait_log "authenticated as" 900 || failed "client never authenticated"
  focus
  type_line Mapper
  type_line y
  type_line map-pass
  type_line map-pass
  wait_log "Mapper. is playing" || failed "the character never entered the game"
  locate_docked
  wait_town gt 800 10 || failed "no town on the docked map ($(town_pixels) pixels)"

  # Walking east: a burst of views while the map slides; it changes, then settles.
  xdotool type --delay 20 east
  xdotool key Return
  shot slide 40 10 || failed "no screenshots"
  result=$("$frames" motion "$work"/slide0*.ppm)
  echo "walk east: $result" >> "$work/notes.txt"
  case "$result" in *settled=1*) ;; *) failed "the map never settled after the walk: $result" ;; esac
  moved=$(echo "$result" | sed "s/.*moved=\([0-9]*\).*/\1/")
  [ "$moved" -ge 2 ] || failed "the map did not slide: $result"
  sleep 0.5

  # Into the wall (no way northeast from East Street): the view jolts and springs back. Bursts
  # of views until the jolt and the spring back are seen, counted over all views of the try (on
  # a loaded machine the answer of the server can come after the first burst); a machine too busy to
  # paint the two-tick jolt gets another walk into the wall, at most three in all.
  for try in 1 2 3; do
    shot "before$try" 1 0
    xdotool type --delay 20 northeast
    xdotool key Return
    burst=0
    while [ $burst -lt 4 ]; do
      burst=$((burst + 1))
      shot "bump${try}_$burst-" 100 10
      result=$("$frames" motion "$work"/bump${try}_?-*.ppm)
      moved=$(echo "$result" | sed "s/.*moved=\([0-9]*\).*/\1/")
      case "$result" in *settled=1*) [ "$moved" -ge 2 ] && break ;; esac
    done
    echo "wall bump: $result after $burst bursts (try $try)" >> "$work/notes.txt"
    case "$result" in *settled=1*) [ "$moved" -ge 2 ] && break ;; esac
  done
  case "$result" in *settled=1*) ;; *) failed "the map never settled after the bump: $result" ;; esac
  [ "$moved" -ge 2 ] || failed "the map did not jolt in $try tries: $result; the server got $(grep -c "Mapper: .northeast." "$work/demo/server.log") northeast"
  cmp -s "$work/before${try}000.ppm" "$work/bump${try}_$burst-099.ppm" || failed "the view did not come back after the bump"

  # The compass: the pointer over the north arrow, a click walks north (East Street has no way
  # north, so the server answers with a wall bump; its log shows the command either way).
  xdotool mousemove --sync $((view_x + 82)) $((view_y + 82 - 67))
  sleep 0.5
  xdotool click 1
  wait_log "Mapper: .north." 50 || failed "the click on the compass sent no north"
  xdotool mousemove --sync 1200 20
  focus

  # Control M hides the map and shows it again.
  xdotool key ctrl+m
  wait_town lt 10 5 || failed "Control M left the map on the screen"
  xdotool key ctrl+m
  wait_town gt 800 5 || failed "Control M did not bring the map back"

  # The server'"'"'s configuration commands: "map off" hides the map, "map" shows it again and
  # blinks its border white and black.
  type_line "map off"
  wait_town lt 10 5 || failed "the configuration command automap disable left the map on the screen"
  type_line "map"
  "$grab" "$work/border" $((view_x - 1)) $((view_y - 22)) 167 188 40 50
  border=$("$frames" pixel 0 100 "$work"/border0*.ppm)
  echo "border during the flash: $(echo "$border" | tr " " "\n" | sort | uniq -c | tr "\n" " ")" >> "$work/notes.txt"
  case "$border" in *ffffff*) ;; *) failed "the border never flashed white: $border" ;; esac
  case "$border" in *000000*) ;; *) failed "the border never flashed black: $border" ;; esac
  wait_town gt 800 5 || failed "the configuration command automap flash did not show the map"

  # Control ] makes the map a step larger (more of each room shows), Control [ smaller again.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  view_x=$X; view_y=$((Y + HEIGHT / 2)); view_w=$((WIDTH / 2)); view_h=$((HEIGHT / 2))
  before=$(town_pixels)
  xdotool key ctrl+bracketright
  wait_town gt $((before * 5 / 4)) 5 || failed "Control ] did not enlarge the map ($before, then $(town_pixels))"
  xdotool key ctrl+bracketleft
  wait_town lt $((before * 11 / 10)) 5 || failed "Control [ did not shrink the map ($before, then $(town_pixels))"
  view_w=165 view_h=165

  kill $client 2>/dev/null
  wait $client 2>/dev/null

  # A second character whose configuration asks for layout 0 with the map undocked: its map
  # floats in the map frame.
  mkdir -p "$APPDATA/Brindlemark/char_configs"
  printf "%s\n" "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" "<single_config>" "<name>Floater</name>" \
    "<current_layout>0</current_layout>" "<automap_docked>0</automap_docked>" "</single_config>" \
    > "$APPDATA/Brindlemark/char_configs/Floater.cfg"
  logins=$(grep -c "authenticated as" "$work/demo/server.log")
  start_client
  for _ in $(seq 1 300); do
    [ "$(grep -c "authenticated as" "$work/demo/server.log")" -gt "$logins" ] && break
    sleep 0.1
  done
  focus
  type_line Floater
  type_line y
  type_line float-pass
  type_line float-pass
  wait_log "Floater. is playing" || failed "the second character never entered the game"
  map_frame=""
  for _ in $(seq 1 100); do
    map_frame=$(xdotool search --onlyvisible --name "^Brindlemark Map\$" 2>/dev/null | head -1)
    [ -n "$map_frame" ] && break
    sleep 0.1
  done
  [ -n "$map_frame" ] || failed "no map frame in layout 0 with the map undocked"
  eval "$(xdotool getwindowgeometry --shell "$map_frame")"
  [ "$WIDTH" -eq 167 ] && [ "$HEIGHT" -eq 188 ] || failed "map frame is ${WIDTH}x${HEIGHT}, not the display size"
  view_x=$((X + 1)); view_y=$((Y + 22))
  wait_town gt 800 10 || failed "no town in the floating map ($(town_pixels) pixels)"

  kill $client 2>/dev/null
  wait $client 2>/dev/null

  # A third character with layout 0 and the map docked: it sits in the main output window, at
  # its top right corner, 10 pixels in from the edges.
  printf "%s\n" "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" "<single_config>" "<name>Docker</name>" \
    "<current_layout>0</current_layout>" "<automap_docked>1</automap_docked>" "</single_config>" \
    > "$APPDATA/Brindlemark/char_configs/Docker.cfg"
  logins=$(grep -c "authenticated as" "$work/demo/server.log")
  start_client
  for _ in $(seq 1 300); do
    [ "$(grep -c "authenticated as" "$work/demo/server.log")" -gt "$logins" ] && break
    sleep 0.1
  done
  focus
  type_line Docker
  type_line y
  type_line dock-pass
  type_line dock-pass
  wait_log "Docker. is playing" || failed "the third character never entered the game"
  [ -z "$(xdotool search --onlyvisible --name "^Brindlemark Map\$" 2>/dev/null)" ] ||
    failed "map frame shown while docked"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The top right quarter of the main window, where the output window keeps the map.
  view_x=$((X + WIDTH / 2)); view_y=$Y; view_w=$((WIDTH / 2)); view_h=$((HEIGHT / 2))
  wait_town gt 800 10 || failed "no town in the map docked in the output window ($(town_pixels) pixels)"

  echo ok > "$work/passed.txt"
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir" "$grab" "$frames"

[ -f "$work/notes.txt" ] && cat "$work/notes.txt"
[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(cat "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(cat "$work/client.txt")"
echo "automap in the client: ok"
