#!/usr/bin/env bash
# The real client under Xvfb against the demo server, with the session log switched on in its
# system configuration. A character logs in; the server stops: the client says it will reconnect,
# and Escape stops that. Connected by hand and logged in again, the server stops once more: the
# client keeps trying with growing waits, reconnects by itself when the server is back (on the
# same ports) and the character logs in again; "//disconnect" then leaves it disconnected. Every
# connection left an owner-only dated log file with the shown text and never the typed password.
# The File menu's two entries switch both off in the system configuration.
# Usage: reconnect_client_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/demo/server*.log; do echo "--- $f"; tail -n 20 "$f"; done
  echo "--- client log"; grep -E "reconnect|connect status|Debug level" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 30
  exit 1
}

demo_environment "$work" "$build_dir" 2
config_dir="$APPDATA/Brindlemark"
(umask 077 && mkdir -p "$config_dir")
cat > "$config_dir/brindlemark.cfg" <<'CFG'
<?xml version="1.0" encoding="ISO-8859-1"?>
<system_config_list>
  <uuid>DFLTreconnecttest0000000</uuid>
  <session_log>1</session_log>
</system_config_list>
CFG
export PASSWORD="hush-9a7c2e"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; build_dir=$3
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  demo="$work/demo"
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  failed() { echo "$*" > "$work/failure.txt"; kill $client 2>/dev/null; wait $client 2>/dev/null; exit 0; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  stop_server() {
    kill "$(cat "$demo/server.pid")"
    # The first server is the client'"'"'s child (demo-start.sh became the client) and stays a zombie:
    # its closed listener tells that it stopped.
    local deadline=$((SECONDS + 20))
    while listening; do [ $SECONDS -ge $deadline ] && failed "the server did not stop"; sleep 0.05; done
  }
  listening() { [ -n "$(ss -ltnH "sport = :$BRINDLEMARK_RPC_PORT" 2>/dev/null)" ]; }
  # start_server LOG: the demo server again on the same ports, the way demo-start.sh starts it.
  start_server() {
    setsid "$build_dir/bin/brindlemark-server" --data-dir "$demo" --log "$demo/$1" --rpc-port "$BRINDLEMARK_RPC_PORT" \
      --text-port "$BRINDLEMARK_TEXT_PORT" $BRINDLEMARK_SERVER_OPTIONS > /dev/null 2>&1 < /dev/null &
    echo $! > "$demo/server.pid"
    local deadline=$((SECONDS + 20))
    until listening; do
      [ $SECONDS -ge $deadline ] && failed "the server did not start again"
      sleep 0.05
    done
  }
  attempts() { grep -c "main_window_connection - reconnect attempt [0-9]* starting" "$log"; }
  # in_game N: the client has shown the N-th welcome, which follows the server'"'"'s login message.
  in_game() { wait_for_count "$log" "Welcome (back )?to Brindlemark, Recon" "$1" 30 || failed "the client never showed login $1"; }
  scheduled() { grep -c "main_window_connection - reconnect attempt [0-9]* in" "$log"; }

  wait_for_line "$demo/server.log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from 1 to 3" 10 || failed "the client did not take //debuglevel 3"
  type_line Recon
  type_line y
  type_line "$PASSWORD"
  type_line "$PASSWORD"
  wait_for_line "$demo/server.log" "Recon. is playing" 30 || failed "the new character never entered the game"
  in_game 1

  # 1. The server stops: a reconnect is announced; Escape stops it before it tries.
  stop_server
  wait_for_count "$log" "main_window_connection - reconnect attempt [0-9]* in" 1 20 ||
    failed "no reconnect was scheduled when the server stopped"
  xdotool key Escape
  wait_for_line "$log" "automatic reconnect cancelled" 10 || failed "Escape did not cancel the reconnect"
  # The cancelled wait was at most two seconds: well past it, no attempt may have started since.
  tried=$(attempts)
  wait_for_line_count() { wait_for_count "$log" "reconnect attempt [0-9]* starting" "$1" "$2"; }
  wait_for_line_count $((tried + 1)) 4 && failed "an attempt started after Escape"

  # 2. Back by hand, then the server stops again while playing.
  start_server server2.log
  type_line connect
  wait_for_line "$demo/server2.log" "authenticated as" 30 || failed "the typed connect did not reach the restarted server"
  type_line Recon
  type_line "$PASSWORD"
  wait_for_line "$demo/server2.log" "Recon. is playing" 30 || failed "the character did not log in again by hand"
  in_game 2
  stop_server
  # At least one attempt fails against the stopped server and the next wait is scheduled.
  wait_for_count "$log" "main_window_connection - reconnect attempt [0-9]* in" 3 30 ||
    failed "no second wait after a failed attempt"
  # The wait counts down in the title bar.
  end=$((SECONDS + 10))
  until xdotool getwindowname "$window" 2>/dev/null | grep -Eq "^Brindlemark - Reconnecting in [0-9]+ s$"; do
    [ $SECONDS -ge $end ] && failed "no countdown in the title bar"
    sleep 0.05
  done
  start_server server3.log
  # The longest wait so far is eight seconds; the attempt then finds the server.
  wait_for_line "$demo/server3.log" "authenticated as" 40 || failed "the client did not reconnect by itself"
  type_line Recon
  type_line "$PASSWORD"
  wait_for_line "$demo/server3.log" "Recon. is playing" 30 || failed "the character did not log in after the reconnect"
  in_game 3

  # 3. A disconnect the player asks for is final.
  before=$(scheduled)
  type_line "//disconnect"
  wait_for_line "$log" "connection_closed\(\) - cause 1" 10 || failed "//disconnect did not close as asked"
  wait_for_count "$log" "main_window_connection - reconnect attempt [0-9]* in" $((before + 1)) 6 &&
    failed "a reconnect was scheduled after //disconnect"

  # 4. File / Session Log (the fourth entry) switches the log off in the system configuration,
  # and File / Auto Reconnect (the fifth) the reconnect.
  cfg="$APPDATA/Brindlemark/brindlemark.cfg"
  xdotool key --delay 150 alt+f Down Down Down Return
  end=$((SECONDS + 10))
  while grep -q "<session_log>1" "$cfg"; do [ $SECONDS -ge $end ] && failed "File / Session Log did not switch the log off"; sleep 0.05; done
  xdotool key --delay 150 alt+f Down Down Down Down Return
  end=$((SECONDS + 10))
  until grep -q "<auto_reconnect>0" "$cfg"; do [ $SECONDS -ge $end ] && failed "File / Auto Reconnect did not switch it off"; sleep 0.05; done
  kill $client 2>/dev/null
  wait $client 2>/dev/null
' _ "$work" "$source_dir" "$build_dir"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt")"

logs="$config_dir/logs"
[ -d "$logs" ] || fail "no logs folder"
[ "$(stat -c %a "$logs")" = "700" ] || fail "logs folder mode $(stat -c %a "$logs")"
count=$(find "$logs" -name '????-??-??_??????*.txt' | wc -l)
[ "$count" -ge 3 ] || fail "expected a log per connection (3), found $count: $(ls "$logs")"
for f in "$logs"/*.txt; do
  [ "$(stat -c %a "$f")" = "600" ] || fail "$f has mode $(stat -c %a "$f")"
done
all=$(cat "$logs"/*.txt)
grep -qF "$PASSWORD" <<< "$all" && fail "the password reached a session log"
grep -q $'\x1b' <<< "$all" && fail "a session log holds escape sequences"
grep -qF ">Recon<" <<< "$all" || fail "the typed name is not in the logs"
grep -qF "Connection to server closed." <<< "$all" || fail "the dropped connection's block is not in the logs"
grep -qF "Reconnected." <<< "$all" || fail "the automatic reconnect is not in the logs"
echo "reconnect client gui: ok"
