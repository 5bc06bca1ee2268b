#!/usr/bin/env bash
# The client's --help and --version in a terminal without any display: they print and exit 0
# before the toolkit starts; an unknown option is named on standard error.
# Usage: help_version.sh CLIENT SERVER
set -u
client=$1
server=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config" "$@"; }

run "$client" --help > "$work/help.txt" 2> "$work/help.err" || fail "--help exit status $?"
head -n 1 "$work/help.txt" | grep -q '^usage: brindlemark ' || fail "--help: $(cat "$work/help.txt" "$work/help.err")"
for option in --host --rpc-port --text-port --ca-file --root-key --client-key --client-key-passphrase-file \
              --web-host --web-port --no-connect '-l VERSION' '-n ' --help --version; do
  grep -q -- "$option" "$work/help.txt" || fail "--help does not list $option"
done
[ -s "$work/help.err" ] && fail "--help wrote to standard error: $(cat "$work/help.err")"

out=$(run "$client" --no-connect --version 2>&1) || fail "--version exit status $?"
[[ "$out" =~ ^brindlemark\ [0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
[ -e "$work/config" ] && fail "--version created the configuration folder"

# Without a display the toolkit then gives up, but the unknown option is named first.
run "$client" --no-connect --bogus-flag > /dev/null 2> "$work/unknown.err"
grep -q "unknown option '--bogus-flag'" "$work/unknown.err" || fail "unknown option not named: $(cat "$work/unknown.err")"
grep -q "no-connect" "$work/unknown.err" && fail "a known option was named as unknown"

out=$(run "$server" --version 2>&1) || fail "server --version exit status $?"
[[ "$out" =~ ^brindlemark-server\ [0-9]+\.[0-9]+$ ]] || fail "server --version printed '$out'"
echo "help and version: ok"
