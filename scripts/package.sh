#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the installed programs in Release in
# their own tree build-pkg/ (no tests or benchmarks), and makes the .deb there with CPack, its
# library dependencies computed by dpkg-shlibdeps. Prints the package's path last.
#
# Environment: BRINDLEMARK_PKG_DIR (build-pkg; an existing tree, such as build/, is used as it is
# configured), BRINDLEMARK_JOBS (2). Builds take the shared
# build lock /tmp/bm-build.lock so they never run beside another build of this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# What making and checking the package needs beyond the build.
packaging_tools=(dpkg-dev file desktop-file-utils appstream librsvg2-bin)
missing=()
for p in "${packaging_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

pkg_dir="${BRINDLEMARK_PKG_DIR:-build-pkg}"
jobs="${BRINDLEMARK_JOBS:-2}"
lock=(flock /tmp/bm-build.lock)
# A tree that is there already is used as it is configured. A development tree (the test
# command's build/) makes the package from the objects its tests ran: it links package copies of
# the client and the server without its development keys, and CPack strips every program.
if [ ! -f "$pkg_dir/CMakeCache.txt" ]; then
  "${lock[@]}" cmake -S . -B "$pkg_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBRINDLEMARK_TESTS=OFF -DBRINDLEMARK_BENCH=OFF -DBRINDLEMARK_EMBED_DEV_KEYS=OFF >/dev/null
fi
"${lock[@]}" cmake --build "$pkg_dir" -j "$jobs"
if grep -q '^BRINDLEMARK_EMBED_DEV_KEYS:BOOL=ON' "$pkg_dir/CMakeCache.txt"; then
  "${lock[@]}" cmake --build "$pkg_dir" -j "$jobs" --target brindlemark-packaged brindlemark-server-packaged
fi
rm -f "$pkg_dir"/brindlemark_*.deb
(cd "$pkg_dir" && "${lock[@]}" cpack -G DEB >/dev/null)
deb=$(ls "$pkg_dir"/brindlemark_*.deb)
echo "package: $deb"
