#!/usr/bin/env bash
# What a screen reader finds in the real client: the client in screen-reader mode (its system
# setting) under Xvfb against the demo server, on a private D-Bus session with the AT-SPI bus of
# at-spi2-core, where GTK's bridge exposes the client's widgets. A pyatspi probe reads the mirror
# of the main output by its accessible name: the login prompt, the echo of the typed name, the
# welcome line, never the typed password. F6 takes the keyboard into the mirror, where a channel
# message arriving neither moves the reader's caret nor takes the focus away; F6 and Escape give
# the keyboard back to the command line, whose accessible name the probe checks too, as it checks
# the disconnect question as its dialog's description and the names of the Aliases and Triggers
# dialog's fields and buttons. The Preferences item switches the mirror off and on, kept in the
# system configuration; the connection's end reaches the mirror. Every check waits with a
# deadline.
# Usage: screen_reader_gui.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run xdotool dbus-run-session; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "SKIP: at-spi-bus-launcher (at-spi2-core) is not installed"; exit 77; }
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
work=$(mktemp -d)
source "$source_dir/tests/support/demo_session.sh"
trap 'stop_demo "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- client output"; tail -n 10 "$work/client.txt" 2>/dev/null
  echo "--- AT-SPI bus"; tail -n 10 "$work/bus.txt" 2>/dev/null
  echo "--- client log"; grep -E "screen_reader|Debug level" "$APPDATA/Brindlemark/tavik_log.txt" 2>/dev/null | tail -n 20
  exit 1
}

demo_environment "$work" "$build_dir" 2
config_dir="$APPDATA/Brindlemark"
(umask 077 && mkdir -p "$config_dir")
cat > "$config_dir/brindlemark.cfg" <<'CFG'
<?xml version="1.0" encoding="ISO-8859-1"?>
<system_config_list>
  <uuid>DFLTscreenreadertest0000</uuid>
  <screen_reader_mode>1</screen_reader_mode>
</system_config_list>
CFG
# GTK loads its AT-SPI bridge only without this.
unset NO_AT_BRIDGE
export PASSWORD="quiet-7f3b1d"
touch "$work/player-commands.txt"

dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  work=$1; source_dir=$2; here=$3; launcher=$4
  source "$source_dir/tests/support/gui_session.sh"
  server_log="$work/demo/server.log"
  "$launcher" --launch-immediately > "$work/bus.txt" 2>&1 &
  bus=$!
  "$source_dir/scripts/demo-start.sh" > "$work/client.txt" 2>&1 &
  client=$!
  stop() { kill $client ${player:-} $bus 2>/dev/null; wait $client 2>/dev/null; }
  failed() { echo "$*" > "$work/failure.txt"; stop; exit 0; }
  probe() { /usr/bin/python3 "$here/atspi_probe.py" "$@" > "$work/probe.txt" 2>&1; }
  expect() { probe "$@" || failed "probe $*: $(cat "$work/probe.txt")"; }
  type_line() { xdotool type --delay 20 -- "$1"; xdotool key Return; }
  player_does() { echo "$1" >> "$work/player-commands.txt"; }

  wait_for_line "$server_log" "authenticated as" 90 && find_main_window && focus_main_window ||
    failed "the client never authenticated"
  # The prompt arrives without a line end; the mirror shows it at once.
  expect has-text "Game output" "By what name are you known?" 60
  expect has-text "Game output" "Connecting to server..." 5
  expect role "Command line"
  [ "$(cat "$work/probe.txt")" = text ] || failed "the command line is no text object: $(cat "$work/probe.txt")"
  expect focused "Command line" 20
  expect description "Game output"
  grep -q "F6 or Escape goes back" "$work/probe.txt" ||
    failed "the mirror does not tell how to leave it: $(cat "$work/probe.txt")"

  type_line Reader
  expect has-text "Game output" ">Reader<"
  type_line y
  type_line "$PASSWORD"
  type_line "$PASSWORD"
  wait_for_line "$server_log" "Reader. is playing" 30 || failed "the character never entered the game"
  expect has-text "Game output" "Welcome to"
  # The picture buttons say their full name, not the letters drawn on them.
  expect role "North-east" 20
  expect lacks-text "Game output" "$PASSWORD"

  # F6: the keyboard goes to the mirror, its caret on the newest text.
  xdotool key F6
  expect focused "Game output" 20
  expect caret "Game output"
  read -r caret_before length_before < "$work/probe.txt"
  [ "$caret_before" = "$length_before" ] || failed "the caret is not at the end: $caret_before of $length_before"
  # The reader moves up a line; a message that arrives then leaves the caret where it is.
  xdotool key Up
  deadline=$((SECONDS + 20))
  while :; do
    probe caret "Game output" && read -r caret_up length_up < "$work/probe.txt"
    [ "${caret_up:-$caret_before}" -lt "$caret_before" ] && break
    [ $SECONDS -ge $deadline ] && failed "Up did not move the caret in the mirror (at ${caret_up:-?})"
    sleep 0.1
  done
  /usr/bin/python3 "$source_dir/tests/notifications/text_player.py" "$BRINDLEMARK_TEXT_PORT" \
    "$BRINDLEMARK_DEMO_DIR/ca-cert.pem" Talker talker-pass-1 "$work/player-commands.txt" "$work/player.txt" \
    > "$work/player-errors.txt" 2>&1 &
  player=$!
  wait_for_line "$server_log" "Talker. is playing" 30 || failed "the second player never entered the game"
  player_does "gossip a line for the reader"
  expect has-text "Game output" "a line for the reader"
  expect caret "Game output"
  read -r caret_after length_after < "$work/probe.txt"
  [ "$length_after" -gt "$length_up" ] || failed "the mirror did not grow ($length_up, then $length_after)"
  [ "$caret_after" = "$caret_up" ] || failed "new text moved the caret from $caret_up to $caret_after"
  expect focused "Game output" 5

  # Escape and F6 both give the keyboard back.
  xdotool key Escape
  expect focused "Command line" 20
  xdotool key F6
  expect focused "Game output" 20
  xdotool key F6
  expect focused "Command line" 20

  # File > Disconnect while playing asks first; the question is the dialog'"'"'s description.
  for k in alt+f d; do xdotool key --delay 120 "$k"; done
  expect description "Disconnect Warning"
  grep -q "You are currently connected" "$work/probe.txt" ||
    failed "the disconnect question is not the dialog description: $(cat "$work/probe.txt")"
  xdotool key Escape
  expect showing "Disconnect Warning" no 20
  # Xvfb has no window manager to give the keyboard back to the main window.
  focus_main_window || failed "the main window did not take the focus back"
  expect focused "Command line" 20

  # A dialog: Scripts > Aliases and Triggers... names each field after its group and its label,
  # and each of the groups'"'"' buttons after what it acts on.
  for k in alt+s Down Down Return; do xdotool key --delay 120 "$k"; done
  expect role "Alias pattern" 20
  [ "$(cat "$work/probe.txt")" = text ] || failed "the alias pattern field is no text object: $(cat "$work/probe.txt")"
  expect role "Trigger commands (one a line)" 5
  expect role "Timer seconds" 5
  expect role "Add timer" 5
  [ "$(cat "$work/probe.txt")" = "push button" ] || failed "Add timer is no button: $(cat "$work/probe.txt")"
  expect role "Triggers" 5
  xdotool key Escape
  expect focused "Command line" 20

  # Preferences > Screen Reader Mode switches the mirror off and on again, kept in the system
  # configuration. ("&Preferences" shares its mnemonic with "&Popups": File, then Right.)
  cfg="$APPDATA/Brindlemark/brindlemark.cfg"
  for k in alt+f Right r; do xdotool key --delay 120 "$k"; done
  deadline=$((SECONDS + 20))
  while grep -q screen_reader_mode "$cfg"; do
    [ $SECONDS -ge $deadline ] && failed "the menu did not switch screen reader mode off: $(cat "$cfg")"
    sleep 0.05
  done
  expect showing "Game output" no 20
  for k in alt+f Right r; do xdotool key --delay 120 "$k"; done
  wait_for_line "$cfg" "<screen_reader_mode>1</screen_reader_mode>" 20 ||
    failed "the menu did not switch screen reader mode on again: $(cat "$cfg")"
  expect showing "Game output" yes 20
  xdotool key Return
  expect has-text "Game output" "/100mv>" 20
  # Lines of the client itself: the character leaves, the connection ends.
  type_line quit
  expect has-text "Game output" "To log in again, type" 30

  echo ok > "$work/passed.txt"
  player_does quit
  stop
' _ "$work" "$source_dir" "$here" "$launcher"

[ -f "$work/failure.txt" ] && fail "$(cat "$work/failure.txt")"
[ -f "$work/passed.txt" ] || fail "the session ended early"
echo "screen reader: ok"
