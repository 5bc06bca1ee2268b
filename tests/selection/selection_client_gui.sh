#!/usr/bin/env bash
# The real client under Xvfb: text written by "//echo" is dragged over and read back from the
# clipboard with xclip, a web link in the scrollback is clicked and must reach the desktop's URL
# opener (a recorder found first on PATH) as one argument at the next tick, and the middle button
# pastes the clipboard into the command line.
# Usage: selection_client_gui.sh CLIENT
set -u
support="$(cd "$(dirname "$0")/../support" && pwd)"
client=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/appdata"
# The recorder stands in for xdg-open: one line per call, each argument in brackets.
cat > "$work/bin/xdg-open" <<RECORDER
#!/bin/sh
{ printf 'argc=%s' "\$#"; for a in "\$@"; do printf ' [%s]' "\$a"; done; printf '\n'; } >> "$work/opened.txt"
RECORDER
chmod +x "$work/bin/xdg-open"
export APPDATA="$work/appdata"
export PATH="$work/bin:$PATH"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  client=$0 work=$1
  source "$2/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  export GUI_LOG="$log"
  "$client" --no-connect > "$work/stdout.txt" 2>&1 &
  pid=$!
  if ! find_main_window; then describe_missing_window $pid "$work/stdout.txt" > "$work/error.txt"; kill $pid 2>/dev/null; wait $pid; exit 0; fi
  focus_main_window || echo "the window never took the keyboard focus" > "$work/error.txt"
  clipboard_is() {  # waits until the clipboard holds $1
    local deadline=$((SECONDS + 10))
    until [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; do
      [ $SECONDS -ge $deadline ] && return 1
      sleep 0.05
    done
  }
  line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from 1 to 3"
  # A resize lays the window out again; the trace gives where the scrollback sits in it.
  xdotool windowsize --sync "$window" 1000 740
  placed="main_output_part::apply_layout\(\), at \([0-9]+, [0-9]+\) [0-9]+ x [0-9]+"
  wait_for_line "$log" "$placed" || echo "the scrollback was never placed" > "$work/error.txt"
  # The trace also gives the screen position of the scrollback (the menu bar lies above the client
  # area).
  read -r X Y WIDTH HEIGHT <<< "$(grep -E "$placed" "$log" | tail -n 1 | sed -E "s/.*\) ([0-9]+) x ([0-9]+) \(screen (-?[0-9]+), (-?[0-9]+)\).*/\3 \4 \1 \2/")"
  # The last line written is the bottom row of the scrollback, its link starts at the left edge.
  url="http://www.example.com/wiki/Thing_(game)"
  line "//echo $url."
  wait_for_line "$log" "^process_command_line\(\) output .http://www.example.com/wiki/Thing_\(game\)\.."
  # Find the bottom row: click the left edge of the scrollback from its bottom upwards until the main
  # window logs the link.
  row=""
  for dy in $(seq 4 3 120); do
    y=$((Y + HEIGHT - dy))
    xdotool mousemove --sync $((X + 2)) $y click 1
    for _ in 1 2 3 4 5 6; do grep -q "^open_url() - " "$log" && break; sleep 0.05; done
    if grep -q "^open_url() - " "$log"; then row=$y; break; fi
  done
  echo "$row" > "$work/row.txt"
  clipboard_is "$url"
  xclip -o -selection clipboard > "$work/link_clipboard.txt" 2>/dev/null
  wait_for_line "$work/opened.txt" "argc=" 10
  if [ -n "$row" ]; then
    # No refocusing: the clicks left the keyboard with the command line.
    line "//echo alpha beta gamma"
    wait_for_line "$log" "^process_command_line\(\) output .alpha beta gamma."
    xdotool mousemove --sync $((X + 2)) $row mousedown 1
    xdotool mousemove --sync $((X + WIDTH - 40)) $row
    xdotool mouseup 1
    clipboard_is "alpha beta gamma"
    xclip -o -selection clipboard > "$work/drag_clipboard.txt" 2>/dev/null
    # Middle button: the clipboard goes into the command line, folded to game text.
    printf "say m\303\244rchen" | xclip -selection clipboard -i
    clipboard_is "$(printf "say m\303\244rchen")"
    xdotool mousemove --sync $((X + 100)) $row click 2
    wait_for_line "$log" "krel_command_line_input::manual_clipboard_paste"
    xdotool key --delay 50 Return
    wait_for_line "$log" "^process_command_line\(\) output .say maerchen.$"
  fi
  line "//quit"
  deadline=$((SECONDS + 10))
  while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then kill $pid; fi
  wait $pid
' "$client" "$work" "$support"

log="$APPDATA/Brindlemark/tavik_log.txt"
fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -n 40 "$log"; exit 1; }
[ -f "$work/error.txt" ] && fail "$(cat "$work/error.txt")"
[ -f "$log" ] || fail "no debug log"
grep -q "Debug level changed from 1 to 3" "$log" || fail "the command line did not take //debuglevel 3"
[ -n "$(cat "$work/row.txt")" ] || fail "no click on the scrollback's bottom row opened the link"
url="http://www.example.com/wiki/Thing_(game)"
grep -qF "open_url() - '$url'." "$log" || fail "the click did not go through the main window's open_url"
[ "$(head -n 1 "$work/opened.txt")" = "argc=1 [$url]" ] ||
  fail "the opener got '$(head -n 1 "$work/opened.txt")', expected the link as its one argument"
[ "$(cat "$work/link_clipboard.txt")" = "$url" ] || fail "a clicked link is copied: '$(cat "$work/link_clipboard.txt")'"
[ "$(cat "$work/drag_clipboard.txt")" = "alpha beta gamma" ] ||
  fail "dragging over the bottom row copied '$(cat "$work/drag_clipboard.txt")'"
[ "$(wc -l < "$work/opened.txt")" = "1" ] || fail "the opener ran more than once: $(cat "$work/opened.txt")"
out=$(sed -n "s/^process_command_line() output '\(.*\)'\$/\1/p" "$log")
printf '%s\n' "$out" | grep -qx 'say maerchen' || fail "the middle button did not paste into the command line"
echo "selection in the client: ok"
