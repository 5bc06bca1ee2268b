#!/usr/bin/env bash
# Spell checking of the real client's command line under Xvfb (no server needed): off by default,
# so typed words are not checked; once Preferences > "Check Spelling in the Command Line" is on,
# the checker (gspell with the en_US dictionary) reports the misspelled words of the line and only
# those, and what is sent is what was typed. Read back from the debug log (level 3).
# Usage: spell_check_gui.sh CLIENT
set -u
client=$1
support="$(cd "$(dirname "$0")/../support" && pwd)"
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f /usr/share/hunspell/en_US.dic ] || { echo "SKIP: the en_US dictionary (hunspell-en-us) is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export APPDATA="$work/appdata"
export NO_AT_BRIDGE=1
mkdir -p "$APPDATA"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  client=$0 work=$1
  source "$2/gui_session.sh"
  export GUI_LOG="$APPDATA/Brindlemark/tavik_log.txt"
  "$client" --no-connect > "$work/stdout.txt" 2>&1 &
  pid=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 0; }
  find_main_window || failed "$(describe_missing_window $pid "$work/stdout.txt")"
  focus_main_window || failed "the window never took the keyboard focus"
  line "//debuglevel 3"
  wait_for_line "$GUI_LOG" "Debug level changed from 1 to 3" || failed "no debug level change"

  line "say thsi is off"
  wait_for_line "$GUI_LOG" "output .say thsi is off.$" || failed "the first line was not sent"

  # "Check Spelling in the Comm&and Line" is the one Preferences entry with the mnemonic a.
  xdotool key --delay 150 alt+p a
  wait_for_line "$GUI_LOG" "spell_check_part - spell checking on" 10 || failed "the Preferences item did not switch spell checking on"
  xdotool type --delay 30 "say helo wrold, the spelling"
  wait_for_line "$GUI_LOG" "spell_check_part - misspelled: helo wrold$" 10 || failed "the checker did not report the misspelled words"
  xdotool key Return
  wait_for_line "$GUI_LOG" "output .say helo wrold, the spelling.$" || failed "the checked line was not sent as typed"
  echo ok > "$work/passed.txt"
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
' "$client" "$work" "$support"

log="$APPDATA/Brindlemark/tavik_log.txt"
fail() { echo "FAIL: $*"; grep -E "spell_check_part|output " "$log" 2>/dev/null | tail -n 20; exit 1; }
[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early: $(tail -n 5 "$work/stdout.txt")"
grep -q "misspelled: .*thsi" "$log" && fail "a line was checked while spell checking was off"
echo "spell check gui: ok"
