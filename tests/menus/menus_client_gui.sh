#!/usr/bin/env bash
# The real client logged in to the demo server under Xvfb, driven through its menu bar by keyboard:
# "&Connect" while connected, the "HP Bar" check mark following Control P and the menu both ways,
# the three layouts (the scrollback and the function key row move with the left column), a map
# size, a group display style, a background style, About, a popup from the "&Popups" menu, a web
# page and a click in the logo block reaching the browser opener, the save logfile dialog (HTML
# with '#' colours), and the window's close button while playing: "Logoff Warning", "&Logoff", the
# character leaves the game; closing again ends the program. Before that, closing while the new character is being
# made asks "Quit Brindlemark?" and "&Cancel" goes back. Every check waits with a deadline.
# Usage: menus_client_gui.sh SOURCE_DIR BUILD_DIR SEND_CLOSE
set -u
source_dir=$1
build_dir=$2
send_close=$3
replay=$4
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

demo_environment "$work" "$build_dir" 2
mkdir -p "$work/bin"
# The recorder stands in for xdg-open: one line per call, each argument in brackets.
cat > "$work/bin/xdg-open" <<RECORDER
#!/bin/sh
{ printf 'argc=%s' "\$#"; for a in "\$@"; do printf ' [%s]' "\$a"; done; printf '\n'; } >> "$work/opened.txt"
RECORDER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; send_close=$3; replay=$4
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  wait_log() { wait_for_line "$work/demo/server.log" "$1" 30; }
  type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
  # keys K...: each key pressed in turn, with the menus given time to open between them. A menu
  # opens with its first entry selected. "&Preferences" and "&Popups" share their mnemonic, so
  # they are reached from their neighbours "&File" and "&Maps" with the arrow keys.
  keys() { for k in "$@"; do xdotool key --delay 120 "$k"; done; }
  # The last layout line a widget logged, as "x y".
  fkey_x() { grep "krel_fkey_manager::layout(), at" "$log" | tail -n 1 | sed "s/.*at \([0-9-]*\),.*/\1/"; }
  output_x() { grep "main_output_part::apply_layout(), at" "$log" | tail -n 1 | sed "s/.*at (\([0-9-]*\),.*/\1/"; }
  # The layout pass run again on the inputs the window logged with its last layout must give the
  # rectangle the scrollback was placed at, and one of its requests the place of the function keys.
  layout_matches() {
    local expected placed
    expected=$(grep "krel_mw::layout_now() - inputs:" "$log" | tail -n 1 | "$replay")
    placed=$(grep "main_output_part::apply_layout(), at" "$log" | tail -n 1 |
             sed -E "s/.*at \(([0-9]+), ([0-9]+)\) ([0-9]+) x ([0-9]+).*/main_output \1 \2 \3 \4/")
    [ -n "$expected" ] && [ -n "$placed" ] && printf "%s\n" "$expected" | grep -qx -- "$placed" ||
      { echo "layout pass: $expected; scrollback: $placed"; return 1; }
    printf "%s\n" "$expected" | grep -qE "^request[0-9]+ $(grep "krel_fkey_manager::layout(), at" "$log" | tail -n 1 |
      sed -E "s/.*at ([0-9-]+), ([0-9-]+).*/\1 \2/") " || { echo "layout pass: $expected; function keys: $(fkey_x)"; return 1; }
  }
  wait_fkey_x() {  # wait_fkey_x TEST VALUE
    local end=$((SECONDS + 10))
    until [ -n "$(fkey_x)" ] && [ "$(fkey_x)" -"$1" "$2" ]; do
      [ $SECONDS -ge $end ] && return 1
      sleep 0.1
    done
  }

  wait_for_line "$work/demo/server.log" "authenticated as" 90 || failed "client never authenticated"
  find_main_window && focus_main_window || failed "the main window never took the keyboard"
  main=$window
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from 1 to 3" 10 || failed "the client did not take //debuglevel 3"
  type_line Menutester
  type_line y
  # Closing while the new character is being made asks "Quit Brindlemark?"; "&Cancel" goes back.
  wait_for_line "$log" "Choose a password" 15 || failed "the new character was never confirmed"
  "$send_close" "$main"
  end=$((SECONDS + 15))
  until quit=$(xdotool search --onlyvisible --name "^Quit Brindlemark\?" 2>/dev/null | head -n 1) && [ -n "$quit" ]; do
    [ $SECONDS -ge $end ] && failed "closing while creating a character showed no Quit Brindlemark? dialog"
    sleep 0.1
  done
  xdotool windowfocus --sync "$quit" 2>/dev/null
  xdotool key alt+c
  end=$((SECONDS + 10))
  while xdotool search --onlyvisible --name "^Quit Brindlemark\?" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && failed "&Cancel left the Quit Brindlemark? dialog open"
    sleep 0.1
  done
  kill -0 $client 2>/dev/null || failed "the client ended after Cancel"
  focus_main_window || failed "the main window did not take the keyboard back"
  type_line menus-pass
  type_line menus-pass
  wait_log "Menutester. is playing" || failed "the character never entered the game"

  # File, Connect while connected: the already-connected line, no second connection.
  keys alt+f Return
  wait_for_line "$log" "OnMenu\(\) - menu id 1\." 10 || failed "File > Connect did not reach its handler"

  # The HP Bar mark follows the configuration (Control P) and the menu changes the configuration.
  xdotool key ctrl+p
  wait_for_line "$log" "menu mark .HP Bar. off" 10 || failed "Control P did not clear the HP Bar mark"
  keys alt+f Right Down Down Down Down Return
  wait_for_line "$log" "menu entry .HP Bar. chosen" 10 || failed "Preferences > HP Bar did not reach its handler"
  wait_for_line "$log" "menu mark .HP Bar. on" 10 || failed "the HP Bar entry did not set its mark again"

  # Layouts 0, 1 and 2: the function key row starts at the left edge only in the embedded layout.
  keys alt+f Right Right Return
  wait_for_line "$log" "OnMenu\(\) - menu id 7\." 10 || failed "Layout > Embedded did not reach its handler"
  wait_fkey_x eq 0 || failed "layout 0 left the function keys at x $(fkey_x)"
  [ "$(output_x)" = 0 ] || failed "layout 0 put the scrollback at x $(output_x)"
  why=$(layout_matches) || failed "layout 0 differs from the layout pass: $why"
  keys alt+f Right Right Down Return
  wait_for_line "$log" "OnMenu\(\) - menu id 8\." 10 || failed "Layout > Left Top did not reach its handler"
  wait_fkey_x gt 100 || failed "layout 1 left the function keys at x $(fkey_x)"
  # The scrollback and the button row share the left edge the column leaves.
  [ "$(output_x)" = "$(fkey_x)" ] || failed "layout 1: scrollback at x $(output_x), function keys at $(fkey_x)"
  why=$(layout_matches) || failed "layout 1 differs from the layout pass: $why"
  keys alt+f Right Right Down Down Return
  wait_for_line "$log" "OnMenu\(\) - menu id 9\." 10 || failed "Layout > Left Bottom did not reach its handler"
  wait_for_line "$log" "menu mark 9 on" 10 || failed "the Left Bottom mark was not set"
  wait_fkey_x gt 100 || failed "layout 2 left the function keys at x $(fkey_x)"
  why=$(layout_matches) || failed "layout 2 differs from the layout pass: $why"

  # Themes, Background Styles, Solid: the window background is drawn again in one colour.
  keys alt+t Down Down Right Down Return
  wait_for_line "$log" "OnMenu\(\) - menu id 56\." 10 || failed "Themes > Background Styles > Solid did not reach its handler"
  wait_for_line "$log" "menu mark 56 on" 10 || failed "the Solid mark was not set"

  # Help, About: the version block.
  keys alt+h Down Down Down Return
  wait_for_line "$log" "OnMenu\(\) - menu id 94\." 10 || failed "Help > About did not reach its handler"

  # Maps, Big Map.
  keys alt+m Down Down Down Return
  wait_for_line "$log" "menu entry .Big Map. chosen" 10 || failed "Maps > Big Map did not reach its handler"

  # Preferences, Group Display, Horizontal: the radio entry the group display adds stores the
  # style and carries the mark.
  keys alt+f Right Down Right Down Down Return
  wait_for_line "$log" "menu entry .Horizontal. chosen" 10 || failed "Group Display > Horizontal did not reach its handler"
  wait_for_line "$log" "menu mark .Horizontal. on" 10 || failed "the Horizontal mark was not set"

  # Popups (the fourth menu): the newest popup, Journal, stands first; it opens and the server
  # hears it.
  keys alt+m Left Return
  wait_for_line "$log" "menu entry .Journal. chosen" 10 || failed "the Popups menu entry did not reach its handler"
  end=$((SECONDS + 10))
  until xdotool search --onlyvisible --name "Journal" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && failed "the Journal popup did not open"
    sleep 0.1
  done

  # Online Info, the web site: the page reaches the browser opener at the next tick.
  window=$main; focus_main_window
  keys alt+i Return
  wait_for_line "$work/opened.txt" "\[http://127\.0\.0\.1:[0-9]+/\?from=client\]" 10 || failed "no web page reached the opener"

  # A left press in the logo block (top left in layout 2, under the menu bar) opens the main page,
  # once, however far it is dragged across the block. Online Info afterwards opens a page of its
  # own at a later tick, after every mouse event was handled, so the count is final by then.
  opened=$(grep -c "" "$work/opened.txt")
  xdotool mousemove --window "$main" 20 40 mousedown 1
  for x in 24 28 32 36 40 44 48 52; do xdotool mousemove --window "$main" $x 42; done
  xdotool mouseup 1
  wait_for_count "$work/opened.txt" "from=client" $((opened + 1)) 10 || failed "a press on the logo opened no page"
  window=$main; focus_main_window
  keys alt+i Return
  wait_for_count "$work/opened.txt" "" $((opened + 2)) 10 || failed "Online Info opened no page after the logo"
  [ "$(grep -c "" "$work/opened.txt")" -eq $((opened + 2)) ] ||
    failed "a press dragged across the logo opened $(( $(grep -c "" "$work/opened.txt") - opened - 1 )) pages"

  # File, Save Logfile: the file dialog takes a full path; the HTML log is written.
  keys alt+f Down Down Return
  end=$((SECONDS + 15))
  until dialog=$(xdotool search --onlyvisible --name "^Save Logfile" 2>/dev/null | head -n 1) && [ -n "$dialog" ]; do
    [ $SECONDS -ge $end ] && failed "no Save Logfile dialog"
    sleep 0.1
  done
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/saved.html"
  # The name field may be completing the path and take the first Return for itself.
  for attempt in 1 2 3; do
    xdotool search --onlyvisible --name "^Save Logfile" >/dev/null 2>&1 || break
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key Return
    wait_for_line "$work/saved.html" "</html>" 3 && break
  done
  wait_for_line "$work/saved.html" "</html>" 15 || { [ -n "${BRINDLEMARK_KEEP_SCREENSHOT:-}" ] && "$(dirname "$send_close")/grab_screen" "$BRINDLEMARK_KEEP_SCREENSHOT"; failed "the HTML log was not saved"; }

  # The close button while playing: "Logoff Warning"; "&Logoff" logs the character off.
  window=$main; focus_main_window
  "$send_close" "$main"
  end=$((SECONDS + 15))
  until warning=$(xdotool search --onlyvisible --name "^Logoff Warning" 2>/dev/null | head -n 1) && [ -n "$warning" ]; do
    [ $SECONDS -ge $end ] && failed "closing while playing showed no Logoff Warning"
    sleep 0.1
  done
  xdotool windowfocus --sync "$warning" 2>/dev/null
  xdotool key alt+l
  wait_for_line "$log" "krel_pgm_exit_dialog::logoff_handler" 10 || failed "&Logoff did not run"
  wait_for_line "$work/demo/server.log" "closing, reason|game_session::close\(\) - Menutester" 20 ||
    failed "the character was not logged off"
  # Disconnected now: closing ends the program.
  end=$((SECONDS + 20))
  while kill -0 $client 2>/dev/null; do
    "$send_close" "$main" 2>/dev/null
    [ $SECONDS -ge $end ] && failed "closing while disconnected did not end the program"
    sleep 0.5
  done
  echo ok > "$work/passed.txt"
' _ "$work" "$source_dir" "$send_close" "$replay"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client log tail: $(tail -n 30 "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null)"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(cat "$work/client.txt")"
page="$work/saved.html"
grep -q "^\.bwhite  {color:#[0-9a-f]\{6\}}$" "$page" || fail "the saved HTML has no '#' colours"
grep -q "<span class=\"[a-z]*\">" "$page" || fail "the saved HTML has no classed spans"
grep -q "You are already connected to the server." "$page" || fail "the saved log lacks the already-connected line"
cfg=$(ls "$APPDATA"/Brindlemark/char_configs/*.cfg 2>/dev/null | head -n 1)
[ -n "$cfg" ] || fail "no character configuration saved"
grep -q "<automap_size>13</automap_size>" "$cfg" || fail "Big Map did not store size 13: $(grep automap_size "$cfg")"
grep -q "<current_layout>2</current_layout>" "$cfg" || fail "the last layout was not stored"
grep -q "<theme_bg_setting>1</theme_bg_setting>" "$cfg" || fail "the Solid background was not stored"
grep -q "<group_status_display>2</group_status_display>" "$cfg" ||
  fail "Group Display > Horizontal did not store style 2: $(grep group_status_display "$cfg")"
echo "menus in the client: ok"
