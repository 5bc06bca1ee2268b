#!/usr/bin/env bash
# The real client under Xvfb against the demo server, with scripts/init.lua and the character's
# scripts/scriptor.lua in its configuration folder and the session log on. A typed alias reaches
# the server expanded; a trigger answers the server's line; a gagged line never reaches the screen
# (the main output's trace) or the session log while the lines around it do; the character's file
# loads at login; //lua shows its result; an alias that never returns is stopped with a script
# error and the next typed line still gets through; the Scripts menu runs the files again, opens
# their folder, and its "Aliases and Triggers..." dialog makes an alias and a trigger that work at
# once. Every check waits with a deadline.
# Usage: scripts_client_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- client log"; grep -E "main output|Script error" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 30
  exit 1
}

demo_environment "$work" "$build_dir" 3
config_dir="$APPDATA/Brindlemark"
(umask 077 && mkdir -p "$config_dir/scripts")
cat > "$config_dir/brindlemark.cfg" <<'CFG'
<?xml version="1.0" encoding="ISO-8859-1"?>
<system_config_list>
  <uuid>DFLTscriptstest000000000</uuid>
  <session_log>1</session_log>
</system_config_list>
CFG
cat > "$config_dir/scripts/init.lua" <<'LUA'
alias("^greet (\\w+)$", "say hello $1")
trigger("^You say, 'hello (\\w+)'", "say answer for $1")
trigger("hidden words", function() end, {plain = true, gag = true})
alias("^spin$", function() while true do end end)
on("login", function(name) echo("login heard for " .. name) end)
LUA
cat > "$config_dir/scripts/scriptor.lua" <<'LUA'
alias("^mine$", "say from the character file")
LUA
mkdir -p "$work/bin"
# The recorder stands in for xdg-open: one line per call, each argument in brackets.
cat > "$work/bin/xdg-open" <<RECORDER
#!/bin/sh
{ for a in "\$@"; do printf '[%s]' "\$a"; done; printf '\n'; } >> "$work/opened.txt"
RECORDER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  # shown TEXT: the main output window was given a line with that text (its trace at debug level
  # 3 holds everything the window is given).
  shown() { wait_for_line "$log" "$1" 20; }

  wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from" 10 || failed "the client did not take //debuglevel 3"
  type_line Scriptor
  type_line y
  type_line scriptor-pass
  type_line scriptor-pass
  wait_for_line "$server_log" "Scriptor. is playing" 30 || failed "the character never entered the game"
  shown "login heard for Scriptor" || failed "the login handler never ran"

  type_line "greet bob"
  shown "You say, .hello bob." || failed "the alias did not reach the server expanded"
  shown "You say, .answer for bob." || failed "the trigger did not answer"

  type_line "mine"
  shown "You say, .from the character file." || failed "the character file was not loaded at login"

  type_line "say hidden words here"
  type_line "say after the hidden line"
  shown "You say, .after the hidden line." || failed "the line after the gagged one never came"
  grep -q "You say, .hidden words" "$log" && failed "the gagged line reached the screen"

  type_line "//lua \"six times seven is \" .. 6 * 7"
  shown "six times seven is 42" || failed "//lua did not show its result"

  type_line "spin"
  shown "Script error: .*init.lua:4:" || failed "the runaway alias was not stopped with a script error"
  type_line "say still typing"
  shown "You say, .still typing." || failed "the typed line after the runaway alias did not get through"

  # The Scripts menu: the files run again (the character file too), and the folder reaches the
  # desktop opener.
  keys() { for k in "$@"; do xdotool key --delay 120 "$k"; done; }
  keys alt+s Return
  shown "Scripts reloaded: 3 aliases, 2 triggers, 0 timers" || failed "Scripts > Reload Scripts did not run the files again"
  type_line "greet ann"
  shown "You say, .answer for ann." || failed "the reloaded trigger did not answer"
  keys alt+s Down Return
  wait_for_line "$work/opened.txt" "^\[file://$APPDATA/Brindlemark/scripts\]$" 10 ||
    failed "Scripts > Open Scripts Folder did not reach the opener"

  # Scripts > Aliases and Triggers...: an alias and a trigger typed into the dialog (quotes,
  # brackets and a dollar group in them), kept with OK, work at once and are saved with the
  # character. Alt+1 and Alt+2 go to the alias and trigger fields; Return is OK.
  keys alt+s Down Down Return
  dialog=""
  deadline=$((SECONDS + 20))
  while [ -z "$dialog" ]; do
    [ $SECONDS -ge $deadline ] && failed "Scripts > Aliases and Triggers... did not open the dialog"
    dialog=$(xdotool search --onlyvisible --name "^Aliases and Triggers$" 2>/dev/null | head -n 1)
    [ -z "$dialog" ] && sleep 0.1
  done
  xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
  keys alt+1
  xdotool type --delay 20 -- "^hail (\\w+\$"
  xdotool key Tab
  xdotool type --delay 20 -- "say hail to \"\$1\" [ok]"
  keys alt+2
  xdotool type --delay 20 -- "^You say, .hail to \"(\\w+)\""
  xdotool key Tab
  xdotool type --delay 20 -- "say the dialog answers \$1"
  # The alias pattern lacks a parenthesis: OK refuses it with the compiler message and the dialog
  # stays, with what was typed, until the pattern is put right.
  keys alt+1 Return
  shown "This alias is refused: the pattern is not valid: missing closing parenthesis" ||
    failed "a bad alias pattern was not refused with the compiler message"
  keys alt+1 ctrl+a
  xdotool type --delay 20 -- "^hail (\\w+)\$"
  keys Return
  shown "Aliases and Triggers: 1 aliases, 1 triggers, 0 timers, saved" ||
    failed "OK in Aliases and Triggers did not apply the lists"
  focus_main_window || failed "the main window did not take the focus back"
  type_line "hail bob"
  shown "You say, .hail to \"bob\" \[ok\]." || failed "the alias made in the dialog did not expand"
  shown "You say, .the dialog answers bob." || failed "the trigger made in the dialog did not answer"
  grep -q "<pattern>^hail (\\\\w+)\\$</pattern>" "$APPDATA/Brindlemark/char_configs/Scriptor.cfg" ||
    failed "the alias made in the dialog was not saved in the character configuration"

  echo ok > "$work/passed.txt"
  type_line quit
  wait_for_line "$server_log" "closing, reason" 20
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 5 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 5 "$work/client.txt")"
session_logs=("$APPDATA"/Brindlemark/logs/*.txt)
[ -f "${session_logs[0]}" ] || fail "no session log was written"
grep -q "You say, 'after the hidden line'" "${session_logs[@]}" || fail "the session log misses the line after the gagged one"
grep -q "You say, 'hidden words" "${session_logs[@]}" && fail "the gagged line is in the session log"
echo "scripts in the client: ok"
