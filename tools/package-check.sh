#!/bin/sh
# Installs the built Debian package into a clean Debian 12 tree with apt,
# as a user would, and starts the game there under Xvfb: it must open its
# window titled "Zelvora" and keep running.
# Usage: package-check.sh <folder holding zelvora_*.deb>   (needs root)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd -P)
pkgdir=$(cd "$1" && pwd)
deb=$(ls "$pkgdir"/zelvora_*.deb | head -n 1)
[ "$(id -u)" -eq 0 ] || {
  echo "package-check: needs root (it makes a Debian tree and chroots into it)" >&2
  exit 1
}
sh "$top/tools/deps.sh" fresh

. "$top/tools/debian-tree.sh"
check=$top/build/package-check
trap 'release_tree "$check"' EXIT
base_tree "$top/build/bookworm"
copy_tree "$top/build/bookworm" "$check"
cp "$deb" "$check/tmp/"
name=$(basename "$deb")

chroot "$check" sh -eu -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq ./tmp/$name xvfb x11-utils >/dev/null
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/display \
    >/dev/null 2>&1 &
  for i in \$(seq 100); do grep -q . /tmp/display && break; sleep 0.1; done
  export DISPLAY=:\$(cat /tmp/display)
  zelvora &
  game=\$!
  for i in \$(seq 60); do
    xwininfo -root -tree | grep -q '\"Zelvora\"' && break
    sleep 1
  done
  xwininfo -root -tree | grep '\"Zelvora\"'
  sleep 2
  kill -0 \$game
  kill \$game
  wait \$game || true
  echo 'package check: installed with apt, the game started and showed its window'
"
