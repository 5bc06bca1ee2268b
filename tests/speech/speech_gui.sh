#!/usr/bin/env bash
# Speech from the real client under Xvfb against the demo server, through a real speech-dispatcher
# of the test's own (its own configuration folder and socket; the user's daemon is never
# started). Its output module is the generic one running a shell command that appends each text
# to a file, so the test reads what the client said, in order. While a "hold" file exists the
# module stays on the text it has begun, as a slow voice would, so queued speech can be seen to
# be cancelled. Every check waits with a deadline.
#   speech_gui.sh SOURCE_DIR BUILD_DIR         logging in, a burst, a command cancelling speech,
#                                              the review keys, Control Shift S, the daemon going
#                                              away
#   speech_gui.sh SOURCE_DIR BUILD_DIR nodaemon  no daemon: one message, and the game goes on
set -u
source_dir=$1
build_dir=$2
mode=${3:-daemon}
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run xdotool speech-dispatcher; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
modules=$(pkg-config --variable=modulebindir speech-dispatcher 2>/dev/null)
[ -x "${modules:-/usr/lib/speech-dispatcher-modules}/sd_generic" ] ||
  [ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || { echo "SKIP: no sd_generic module"; exit 77; }
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
speechd="$work/speechd"
cleanup() {
  stop_demo "$work"
  [ -f "$speechd/pid" ] && kill "$(cat "$speechd/pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
spoken="$speechd/spoken.txt"
fail() {
  echo "FAIL: $*"
  echo "--- spoken"; cat "$spoken" 2>/dev/null
  echo "--- client log"; grep -E "speech" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 20
  echo "--- speech-dispatcher"; tail -n 20 "$speechd/log/speech-dispatcher.log" 2>/dev/null
  exit 1
}

demo_environment "$work" "$build_dir" 3
export NO_AT_BRIDGE=1
export ALSA_CONFIG_PATH="$source_dir/tests/support/alsa_null.conf"
mkdir -p "$speechd/conf/modules" "$speechd/log"
touch "$spoken"
if [ "$mode" = daemon ]; then
  cat > "$speechd/conf/speechd.conf" <<EOF
CommunicationMethod "unix_socket"
SocketPath "$speechd/speechd.sock"
Timeout 0
LogLevel 3
LogDir "$speechd/log"
AudioOutputMethod "alsa"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
EOF
  # The text as the module gets it, one line each; then, while the hold file is there, the module
  # is busy with it (a bounded wait, as a voice has a length).
  cat > "$speechd/conf/modules/recorder.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> '$spoken'; i=0; while [ -e '$speechd/hold' ] && [ \$i -lt 600 ]; do sleep 0.05; i=\$((i+1)); done"
AddVoice "en" "male1" "recorder"
DefaultVoice "recorder"
GenericLanguage "en" "en" "utf-8"
EOF
  speech-dispatcher -s -C "$speechd/conf" -c unix_socket -S "$speechd/speechd.sock" -t 0 -L "$speechd/log" \
    -P "$speechd/pid" > "$speechd/out.txt" 2>&1 &
  deadline=$((SECONDS + 30))
  until [ -S "$speechd/speechd.sock" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  [ -S "$speechd/speechd.sock" ] || fail "speech-dispatcher did not start: $(cat "$speechd/out.txt")"
fi
# The client finds this daemon, or in the no-daemon run a socket nobody listens on.
export SPEECHD_ADDRESS="unix_socket:$speechd/speechd.sock"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; mode=$3; spoken=$4; speechd=$5
  source "$source_dir/tests/support/gui_session.sh"
  log="$APPDATA/Brindlemark/tavik_log.txt"
  server_log="$work/demo/server.log"
  "$source_dir/scripts/demo-start.sh" --speech > "$work/client.txt" 2>&1 &
  client=$!
  stop() { kill $client 2>/dev/null; wait $client 2>/dev/null; }
  failed() { echo "$*" > "$work/failure.txt"; stop; exit 0; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  said() { wait_for_line "$spoken" "$1" "${2:-30}"; }
  said_times() { wait_for_count "$spoken" "$1" "$2" "${3:-30}"; }
  lines_said() { wc -l < "$spoken"; }
  # Waits for a line matching $2 among those said after the first $1.
  said_since() {
    local deadline=$((SECONDS + 30))
    until tail -n +$(($1 + 1)) "$spoken" | grep -Eq -- "$2"; do
      [ $SECONDS -ge $deadline ] && return 1
      sleep 0.05
    done
  }

  wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"

  if [ "$mode" = nodaemon ]; then
    wait_for_line "$log" "speech_part - no speech" 30 || failed "the missing daemon was not reported"
    type_line Unspoken
    type_line y
    type_line unspoken-pass
    type_line unspoken-pass
    wait_for_line "$server_log" "Unspoken. is playing" 30 || failed "the game did not go on without speech"
    # Off and on again from the keyboard: the daemon is tried again and its absence shown.
    type_line "//debuglevel 3"
    wait_for_line "$log" "Debug level changed from" 10 || failed "the client did not take //debuglevel 3"
    xdotool key ctrl+shift+s
    xdotool key ctrl+shift+s
    # The main output as the debug log shows it: the message begins a line of its own.
    wait_for_line "$log" "^Speech is not available: could not connect to speech-dispatcher" 30 ||
      failed "no message in the main output"
    type_line "look"
    wait_for_line "$log" "Exits:" 30 || failed "the game did not answer after the message"
    echo ok > "$work/passed.txt"
    stop
    exit 0
  fi

  # Logging in: the prompts and the room, in order; never the password.
  said "^By what name are you known\\?$" || failed "the name prompt was not said"
  type_line Speaker
  said "^Did I get that right, Speaker \\(y/n\\)\\?$" || failed "the confirmation prompt was not said"
  type_line y
  said "Choose a password" || failed "the password prompt was not said"
  type_line secret-pass
  said "^Type the password again:$" || failed "the second password prompt was not said"
  type_line secret-pass
  said "^Welcome to " || failed "the welcome was not said"
  said "hp .*mv>$" || failed "the game prompt was not said"
  # A channel message: "CHANNEL: TEXT", once, whether or not the main output shows it too.
  type_line "gossip hello all"
  said "^gossip: Speaker: hello all$" || failed "the channel message was not said"

  # A burst: the first ten lines, then how many more.
  type_line "chronicle 500"
  said "^[0-9]+ more lines$" || failed "the burst was not counted"

  # A typed command cancels what is still queued: the module holds on the chronicle heading
  # while the rest waits behind it; the command stops it, and the reply is said at once.
  touch "$speechd/hold"
  type_line "chronicle 5"
  said_times "^The chronicle of Brindlemark:$" 2 || failed "the second chronicle was not begun"
  type_line "say quiet please"
  said "quiet please" || failed "the reply to a command was not said at once"
  rm -f "$speechd/hold"
  type_line "chronicle 3"
  # Its last line and then its prompt, the newest lines said.
  deadline=$((SECONDS + 30))
  until tail -n 2 "$spoken" | head -n 1 | grep -q "^Day 3: " && tail -n 1 "$spoken" | grep -q "mv>$"; do
    [ $SECONDS -ge $deadline ] && failed "the third chronicle was not said to its prompt"
    sleep 0.05
  done

  # Review: the newest line (the prompt), two back, one forward; the focus stays.
  from=$(lines_said); xdotool key alt+End
  said_since $from "mv>$" || failed "Alt End did not say the newest line"
  from=$(lines_said); xdotool key alt+Up
  said_since $from "^Day 3: " || failed "Alt Up did not say the line before"
  from=$(lines_said); xdotool key alt+Up
  said_since $from "^Day 2: " || failed "a second Alt Up did not go further back"
  from=$(lines_said); xdotool key alt+Down
  said_since $from "^Day 3: " || failed "Alt Down did not come forward"
  xdotool key alt+shift+h
  said "^Health [0-9]+ of [0-9]+, mana [0-9]+ of [0-9]+, moves [0-9]+ of [0-9]+$" || failed "Alt Shift H said no vitals"
  xdotool key alt+shift+e
  said "^No enemy$" || failed "Alt Shift E said nothing about the enemy"
  [ "$(xdotool getwindowfocus)" = "$window" ] || failed "a review key moved the focus away"

  # Control Shift S: off (said), a line nobody hears, on again.
  type_line "//debuglevel 3"
  wait_for_line "$log" "Debug level changed from" 10 || failed "the client did not take //debuglevel 3"
  xdotool key ctrl+shift+s
  said "^Speech off$" || failed "Control Shift S did not say Speech off"
  type_line "chronicle 2"
  wait_for_line "$log" "Day 2: " 30 || failed "the chronicle was not shown while speech was off"
  xdotool key ctrl+shift+s
  said "^Speech on$" || failed "Control Shift S did not say Speech on"

  # The daemon goes away in the middle of the game: the player is told once, and plays on.
  kill "$(cat "$speechd/pid")"
  xdotool key alt+End
  wait_for_line "$log" "^Speech is not available: speech-dispatcher stopped answering" 30 ||
    failed "the daemon going away was not shown"
  type_line "chronicle 4"
  wait_for_line "$log" "Day 4: " 30 || failed "the game did not go on after the daemon went away"
  echo ok > "$work/passed.txt"
  stop
' _ "$work" "$source_dir" "$mode" "$spoken" "$speechd"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt"); client output: $(tail -n 5 "$work/client.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early; client output: $(tail -n 5 "$work/client.txt")"
log="$APPDATA/Brindlemark/tavik_log.txt"
if [ "$mode" = nodaemon ]; then
  [ "$(grep -c "speech_part - no speech" "$log")" = 2 ] ||
    fail "the missing daemon was not reported once at start and once when turned on again"
  echo "speech without a daemon: ok"
  exit 0
fi

# What was said, in order.
python3 - "$spoken" <<'PY' || fail "the spoken lines are not what the client should have said"
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
def at(pattern, start=0):
    for i in range(start, len(lines)):
        if re.search(pattern, lines[i]):
            return i
    sys.exit("not said after line %d: %s" % (start, pattern))
if any("secret-pass" in l for l in lines):
    sys.exit("the password was said")
if any("chronicle 500" in l or "gossip hello" in l for l in lines):
    sys.exit("the echo of a typed command was said")
i = at(r"^By what name are you known\?$")
i = at(r"^Did I get that right, Speaker", i + 1)
i = at(r"Choose a password", i + 1)
i = at(r"^Type the password again:$", i + 1)
i = at(r"^Welcome to ", i + 1)
i = at(r"mv>$", i + 1)
# Each prompt once: the line that completes it is not said again.
if sum(1 for l in lines if l.startswith("By what name")) != 1:
    sys.exit("the name prompt was said more than once")
if sum(1 for l in lines if "hello all" in l) != 1:
    sys.exit("the channel message was not said exactly once")
# The burst: the heading and Day 1 .. Day 9, then the count of the rest.
head = at(r"^The chronicle of Brindlemark:$", i + 1)
days = [l for l in lines[head + 1:head + 10]]
if days != [l for l in days if l.startswith("Day ")] or not days[-1].startswith("Day 9: "):
    sys.exit("the burst did not begin with its first ten lines: %r" % days)
count = at(r"^[0-9]+ more lines$", head)
if count != head + 10:
    sys.exit("more than ten lines of the burst were said")
if int(lines[count].split()[0]) < 491:
    sys.exit("the count is short: " + lines[count])
# The cancelled chronicle: its heading, then none of its days before the reply to the command.
second = at(r"^The chronicle of Brindlemark:$", count + 1)
reply = at(r"quiet please", second + 1)
third = at(r"^The chronicle of Brindlemark:$", reply + 1)
if any(l.startswith("Day ") for l in lines[second + 1:third]):
    sys.exit("queued lines were said after a command: %r" % lines[second + 1:third])
# Nothing between Speech off and Speech on.
off = at(r"^Speech off$", third)
on = at(r"^Speech on$", off)
if on != off + 1:
    sys.exit("speech went on while off: %r" % lines[off:on + 1])
PY
echo "speech through speech-dispatcher: ok"
