#!/usr/bin/env bash
# Drives the real client's command line under Xvfb with xdotool, as a player would: local echo,
# walking the history, control commands and the exit word. What the commands write is read back
# from the debug log's level-3 trace of the command entry's output.
# Usage: command_line_gui.sh CLIENT
set -u
client=$1
support="$(cd "$(dirname "$0")/../support" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export APPDATA="$work/appdata"
mkdir -p "$APPDATA"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  client=$0 work=$1
  source "$2/gui_session.sh"
  export GUI_LOG="$APPDATA/Brindlemark/tavik_log.txt"
  "$client" --no-connect > "$work/stdout.txt" 2>&1 &
  pid=$!
  if ! find_main_window; then describe_missing_window $pid "$work/stdout.txt" > "$work/error.txt"; kill $pid 2>/dev/null; wait $pid; exit 0; fi
  focus_main_window || echo "the window never took the keyboard focus" > "$work/error.txt"
  out="^process_command_line\(\) output"
  line "//debuglevel 3"
  wait_for_line "$GUI_LOG" "Debug level changed from 1 to 3" || echo "no debug level change" > "$work/error.txt"
  line "north"
  line "look"
  xdotool key --delay 80 Up Up Return                   # walks back to "north" and sends it
  wait_for_count "$GUI_LOG" "$out .north.$" 2
  xdotool type --delay 30 "half typed"
  xdotool key --delay 80 Down                           # puts the line aside, shows an empty one
  xdotool key --delay 80 Up Return                      # brings it back and sends it
  wait_for_line "$GUI_LOG" "$out .half typed.$"
  xdotool key --delay 80 KP_Next                        # keypad walking (NumLock is off)
  wait_for_line "$GUI_LOG" "$out .southeast.$"
  xdotool type --delay 30 "kill rat"
  xdotool key --delay 80 ctrl+c
  deadline=$((SECONDS + 10))
  until [ "$(xclip -o -selection clipboard 2>/dev/null)" = "kill rat" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  xclip -o -selection clipboard > "$work/clipboard.txt" 2>&1
  xdotool key --delay 80 Escape
  printf "say caf\303\251\ta\007b" | xclip -selection clipboard -i   # pasted text gets folded
  xdotool key --delay 80 ctrl+v Return
  wait_for_line "$GUI_LOG" "$out .say cafe ab.$"
  line "//echo hi"
  line "//c"
  line "ex"
  deadline=$((SECONDS + 10))
  while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "client still running after ex" > "$work/error.txt"; kill $pid; fi
  wait $pid
  echo $? > "$work/status.txt"
' "$client" "$work" "$support"

fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -n 60 "$log"; exit 1; }
log="$APPDATA/Brindlemark/tavik_log.txt"
[ -f "$work/error.txt" ] && fail "$(cat "$work/error.txt")"
status=$(cat "$work/status.txt" 2>/dev/null)
[ "$status" = "0" ] || fail "client exit status '$status'; output: $(cat "$work/stdout.txt")"
[ -f "$log" ] || fail "no debug log"

grep -q "^process_command_line() output" "$log" ||
  fail "nothing reached the command entry: is the command line wired into the main window?"
# The output trace, one written text per line, without the prefix.
out=$(sed -n "s/^process_command_line() output '\(.*\)'\$/\1/p" "$log")
# Texts containing line feeds span log lines; the fixed texts below sit on one line each.
echoed() { printf '%s\n' "$out" | grep -A2 -x '>' | paste -sd ' ' | grep -q -- "> $1 <"; }

grep -q "output 'Debug level changed from 1 to 3\.\$" "$log" || fail "no debug level change report"
echoed "north" || fail "north was not echoed as >north<"
echoed "look" || fail "look was not echoed as >look<"
[ "$(printf '%s\n' "$out" | grep -A2 -x '>' | grep -cx 'north')" -ge 2 ] ||
  fail "Up Up did not bring back north"
echoed "half typed" || fail "Down then Up did not restore the partial line"
echoed "southeast" || fail "keypad Page Down did not walk southeast"
[ "$(cat "$work/clipboard.txt")" = "kill rat" ] ||
  fail "Control C did not copy the input: '$(cat "$work/clipboard.txt")'"
echoed "say cafe ab" || fail "pasted text was not folded to game text"
printf '%s\n' "$out" | grep -qx 'hi' || fail "//echo hi did not write hi"
grep -q 'Tavik Control Commands ---' "$log" || fail "//c did not show the help screen"
grep -q 'krel_mw system_shutdown_handler' "$log" || fail "ex did not start the shutdown"
echo "command line gui: ok"
