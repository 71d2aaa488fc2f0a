#!/bin/sh
# Installs the Debian/Ubuntu packages that building, running and testing
# need, when any is missing. Usage: tools/deps.sh [run|test|bench]
set -eu
what=${1:-test}

pkgs="cmake make g++ ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
      fonts-wqy-microhei fonts-liberation fonts-dejavu-core"
case $what in
  test|bench|fuzz|soak)
    pkgs="$pkgs libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool
          x11-utils imagemagick openbox clang libclang-rt-14-dev
          desktop-file-utils appstream dpkg-dev" ;;
esac

command -v dpkg >/dev/null 2>&1 || {
  echo "tools/deps.sh: not a Debian-like system; install Qt 6 (Widgets), CMake," \
       "GoogleTest and a CJK font yourself." >&2
  exit 0
}

missing=""
for p in $pkgs; do
  dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
