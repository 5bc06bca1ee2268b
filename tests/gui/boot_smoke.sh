#!/usr/bin/env bash
# Starts the real client under Xvfb with a temporary configuration folder, waits for its window,
# closes it through the window manager's close request and checks a clean exit and the debug log.
# Usage: boot_smoke.sh CLIENT SEND_WM_CLOSE
set -u
client=$1
closer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

export APPDATA="$work/appdata"
mkdir -p "$APPDATA"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" --no-connect --bogus-flag > "$1/stdout.txt" 2>&1 &
  pid=$!
  "$2" Brindlemark 30 || { echo "window never appeared" > "$1/closer.txt"; kill $pid; }
  wait $pid
  echo $? > "$1/status.txt"
' "$client" "$work" "$closer"
[ -f "$work/closer.txt" ] && fail "$(cat "$work/closer.txt")"
status=$(cat "$work/status.txt" 2>/dev/null)
[ "$status" = "0" ] || fail "client exit status '$status'; output: $(cat "$work/stdout.txt")"
log="$APPDATA/Brindlemark/tavik_log.txt"
[ -f "$log" ] || fail "no debug log at $log"
grep -q ': Opening logfile\.' "$log" || fail "log lacks the opening line"
perms=$(stat -c %a "$APPDATA/Brindlemark")
[ "$perms" = "700" ] || fail "configuration folder mode $perms, expected 700"

# Runs a command under Xvfb and prints its output; its exit status is left in $work/code.txt,
# apart from xvfb-run's own, which can fail in its clean-up when another xvfb-run starts at the
# same moment.
run_headed() {
  rm -f "$work/code.txt"
  xvfb-run -a sh -c '"$@"; echo $? > "$0"' "$work/code.txt" "$@" 2>/dev/null
}

# No usable configuration folder: APPDATA names a file.
echo "not a folder" > "$work/appdata-file"
out=$(APPDATA="$work/appdata-file" run_headed "$client")
code=$(cat "$work/code.txt" 2>/dev/null)
[ "$code" = "1" ] || fail "unusable configuration folder gave exit status $code"
expected=$'Sorry, unable to set up or get access to the configuration/data directory.\nReason:  unable to get at system config directory'
# Library notices may come first: with no log open yet they go to standard output.
[ "$(printf '%s\n' "$out" | tail -n 2)" = "$expected" ] || fail "unexpected boot failure text: $out"
# No environment to locate the folder at all.
out=$(run_headed env -u APPDATA -u USERPROFILE -u XDG_CONFIG_HOME -u HOME "$client")
code=$(cat "$work/code.txt" 2>/dev/null)
[ "$code" = "1" ] || fail "missing HOME and APPDATA gave exit status $code"
[ "$(printf '%s\n' "$out" | tail -n 2)" = "$expected" ] || fail "unexpected boot failure text without HOME: $out"
echo "boot smoke: ok"
