#!/usr/bin/env bash
# Tests the Debian package for real: builds it (scripts/package.sh), validates its desktop entry
# and AppStream metainfo, installs it with apt-get, runs the installed client's --help without a
# display, starts the installed demo server on free 127.0.0.1 ports and plays a character with
# the installed client under Xvfb, then purges the package again. Where the machine allows a
# private mount namespace, the play runs with the source and build trees hidden, so it proves
# the installed programs need neither. The machine is left as it was, also when a step fails:
# the package and anything apt-get pulled in for it are purged, the server stopped.
# Needs root (or sudo) for apt-get. Ends with "N passed, M failed"; exit status 1 on a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, counts and reports the outcome
  local name=$1
  shift
  if "$@" > "$work/check.out" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$work/check.out"
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

work=$(mktemp -d)
installed_by_us=0
packages_before="$work/packages-before.txt"
cleanup() {
  local status=$?
  [ -x /usr/bin/brindlemark-demo-server ] &&
    /usr/bin/brindlemark-demo-server --data-dir "$work/demo" --stop >/dev/null 2>&1
  [ -s "$work/demo/server.pid" ] && kill "$(cat "$work/demo/server.pid")" 2>/dev/null
  if [ "$installed_by_us" = 1 ]; then
    # The package, and whatever apt-get installed beside it that was not there before.
    local added
    added=$(comm -13 "$packages_before" <(dpkg-query -W -f='${Package}\n' | sort) | tr '\n' ' ')
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q brindlemark $added >/dev/null 2>&1 ||
      echo "package-test: could not purge brindlemark $added" >&2
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if dpkg-query -W -f='${Status}' brindlemark 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-test: a brindlemark package is installed already; not touching it" >&2
  failed=1
  finish
fi

# 1. Build the package.
if ! scripts/package.sh > "$work/package.log" 2>&1; then
  tail -n 30 "$work/package.log"
  check "package builds" false
  finish
fi
deb=$(sed -n 's/^package: //p' "$work/package.log" | tail -n 1)
deb=$(readlink -f "$deb")
check "package builds ($(basename "$deb"))" test -s "$deb"

# 2. What it holds, checked from its unpacked contents.
root="$work/root"
dpkg-deb -x "$deb" "$root"
check "desktop entry is valid" desktop-file-validate "$root/usr/share/applications/brindlemark.desktop"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
check "metainfo is valid" appstreamcli validate --no-net "$metainfo"
has_files() {
  local f
  for f in "$@"; do [ -s "$root/$f" ] || { echo "  missing $f"; return 1; }; done
}
check "programs, world, icons and manual are in place" has_files \
  usr/bin/brindlemark usr/bin/brindlemark-server usr/bin/brindlemark-keytool usr/bin/brindlemark-demo-server \
  usr/share/brindlemark/world/brindlemark.world usr/share/man/man1/brindlemark.1.gz \
  usr/share/icons/hicolor/scalable/apps/brindlemark.svg usr/share/icons/hicolor/48x48/apps/brindlemark.png \
  usr/share/icons/hicolor/128x128/apps/brindlemark.png usr/share/icons/hicolor/256x256/apps/brindlemark.png
check "demo soundpack is in place" test -n "$(find "$root/usr/share/brindlemark/soundpack-demo" -name '*.ogg' -print -quit)"
no_secrets() {
  ! find "$root" \( -name '*.key' -o -name '*.sealed' -o -name '*.passphrase' -o -name '*.pem' \) | grep -q . &&
    ! grep -rlq -- '-----BEGIN .*PRIVATE KEY' "$root"
}
check "no key, certificate or passphrase is shipped" no_secrets
# A package made from a development tree: none of that tree's development keys went in with it.
dev_keys="${BRINDLEMARK_PKG_DIR:-build-pkg}/krel_rpc/dev_keys"
no_dev_keys() {
  [ ! -s "$dev_keys/client.passphrase" ] && return 0
  ! grep -rqF -- "$(cat "$dev_keys/client.passphrase")" "$root/usr/bin" &&
    ! grep -rqF -- "$(readlink -f "$dev_keys")" "$root/usr/bin"
}
check "the build's development keys are not in the programs" no_dev_keys
depends=$(dpkg-deb -f "$deb" Depends)
deps_ok() {  # the toolkit, TLS and sound libraries from dpkg-shlibdeps, the openssl program by hand
  local dep
  for dep in libwxgtk3 libssl3 libportaudio2 libvorbisfile3 openssl; do
    grep -q "\b$dep" <<<"$depends" || { echo "no $dep in: $depends"; return 1; }
  done
}
check "library dependencies are computed from the binaries" deps_ok

# 3. Install it.
dpkg-query -W -f='${Package}\n' | sort > "$packages_before"
installed_by_us=1
if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "$deb" > "$work/apt.log" 2>&1; then
  tail -n 20 "$work/apt.log"
  check "package installs" false
  finish
fi
check "package installs" dpkg-query -W brindlemark

# 4. The installed client in a terminal without a display.
help_ok() {
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" /usr/bin/brindlemark --help > "$work/help.txt" 2>&1 &&
    head -n 1 "$work/help.txt" | grep -q '^usage: brindlemark ' && grep -q -- '--client-key-passphrase-file' "$work/help.txt"
}
check "brindlemark --help without a display" help_ok
check "brindlemark --version" bash -c 'env -u DISPLAY /usr/bin/brindlemark --version | grep -Eq "^brindlemark [0-9]+\.[0-9]+$"'

# 5. The installed demo server and client, playing.
# Ports taken the way the GUI tests take theirs.
. tests/support/demo_session.sh
read -r rpc_port text_port <<< "$(free_ports 2)"
mkdir -p "$work/appdata" "$work/home"
cp tests/support/alsa_null.conf "$work/alsa_null.conf"
cat > "$work/play.sh" <<'PLAY'
# Runs inside Xvfb: the installed demo server and client, a new character, one command, quit.
work=$1 rpc_port=$2 text_port=$3
wait_for_line() {  # FILE REGEX SECONDS
  local deadline=$((SECONDS + $3))
  until grep -Eq -- "$2" "$1" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}
type_line() { xdotool type --delay 30 -- "$1"; xdotool key --delay 50 Return; }
log="$work/demo/server.log"
/usr/bin/brindlemark-demo-server --play --data-dir "$work/demo" --rpc-port "$rpc_port" --text-port "$text_port" \
  -- --hash-iterations 1000 --debug 3 > "$work/client.txt" 2>&1 &
client=$!
step() { echo "$1" > "$work/reached.txt"; }
if wait_for_line "$log" "authenticated as" 90; then
  step authenticated
  window=""
  deadline=$((SECONDS + 30))
  while [ -z "$window" ] && [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --name "^Brindlemark" 2>/dev/null | head -n 1)
    [ -z "$window" ] && sleep 0.1
  done
  if [ -n "$window" ]; then
    deadline=$((SECONDS + 10))
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] || [ $SECONDS -ge $deadline ]; do
      xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
      sleep 0.1
    done
    type_line Packer; type_line y; type_line pack-pass; type_line pack-pass
    if wait_for_line "$log" "status report: tvkstatus" 60; then
      step "in the game"
      type_line north
      wait_for_line "$log" "command\(\) - Packer: 'north'" 30 && step "command answered"
      type_line quit
      wait_for_line "$log" "closing, reason .*character .Packer." 30 && step "quit"
    fi
  fi
fi
kill $client 2>/dev/null
wait $client 2>/dev/null
PLAY
play() {
  APPDATA="$work/appdata" HOME="$work/home" ALSA_CONFIG_PATH="$work/alsa_null.conf" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/play.sh" "$work" "$rpc_port" "$text_port"
}
hidden=""
# The source and build trees hidden under an empty folder, for this run only.
if unshare -m true 2>/dev/null; then
  export -f play
  export work rpc_port text_port
  unshare -m bash -c 'mount -t tmpfs -o size=1m none "$0" && play' "$repo"
  hidden=" (source and build trees hidden)"
else
  play
fi
reached=$(cat "$work/reached.txt" 2>/dev/null || echo "nothing")
played() { [ "$reached" = quit ]; }
check "installed client and demo server play$hidden: reached '$reached'" played
if ! played; then
  echo "--- client output"; cat "$work/client.txt" 2>/dev/null
  echo "--- server log (end)"; tail -n 30 "$work/demo/server.log" 2>/dev/null
fi
check "demo server made its own keys" test -s "$work/demo/keys/server.key" -a -s "$work/demo/keys/client.sealed"
check "the client got the demo soundpack" \
  test -n "$(find "$work/appdata/Brindlemark/soundpack" -name '*.ogg' -print -quit 2>/dev/null)"

# 6. Remove it again.
/usr/bin/brindlemark-demo-server --data-dir "$work/demo" --stop >/dev/null 2>&1
added=$(comm -13 "$packages_before" <(dpkg-query -W -f='${Package}\n' | sort) | tr '\n' ' ')
DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q brindlemark $added > "$work/purge.log" 2>&1
installed_by_us=0
removed() { ! dpkg-query -W -f='${Status}' brindlemark 2>/dev/null | grep -q 'installed' && [ ! -e /usr/bin/brindlemark ]; }
check "package purged" removed
finish
