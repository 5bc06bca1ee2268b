#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the client and the tests need.
# Only missing packages are installed, so a prepared machine pays one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev libtsan2
  libwxgtk3.2-dev libssl-dev openssl protobuf-compiler libprotobuf-dev zlib1g-dev
  libvorbis-dev portaudio19-dev libasound2-plugins
  liblua5.4-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils xclip libx11-dev
  python3 iproute2 lighttpd
  dbus-daemon python3-dbus python3-gi libgspell-1-dev hunspell-en-us
  # Speech goes through the desktop's speech daemon; the screen-reader test reads the window
  # through AT-SPI.
  libspeechd-dev speech-dispatcher at-spi2-core libatk-adaptor python3-pyatspi
  fonts-dejavu-core fonts-noto-mono fonts-liberation2
  # The icon's bitmap sizes are rendered when a tree is configured (the test command makes the
  # package from its own tree).
  librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
