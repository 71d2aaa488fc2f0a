#!/bin/sh
# Installs the built Debian package into a clean Debian 12 tree with apt,
# as a user would, and starts the game there under Xvfb: it must open its
# window titled "Zelvora" and keep running.
# Usage: package-check.sh <folder holding zelvora_*.deb>   (needs root)
set -eu
pkgdir=$(cd "$1" && pwd)
deb=$(ls "$pkgdir"/zelvora_*.deb | head -n 1)
root=$(pwd)/build/bookworm
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
command -v debootstrap >/dev/null || $sudo apt-get install -y -qq debootstrap

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "Making a minimal Debian 12 in $root (once)..."
  $sudo debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
# A fresh copy for every check, so nothing of an earlier run remains.
check=$(pwd)/build/bookworm-check
$sudo rm -rf "$check"
$sudo cp -a "$root" "$check"
cleanup() {
  $sudo umount "$check/proc" 2>/dev/null || true
  $sudo rm -rf "$check"
}
trap cleanup EXIT
$sudo mount -t proc proc "$check/proc"
$sudo cp /etc/resolv.conf "$check/etc/resolv.conf"
$sudo cp "$deb" "$check/tmp/"
name=$(basename "$deb")

$sudo chroot "$check" sh -eu -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq ./tmp/$name xvfb x11-utils >/dev/null
  Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=\$!
  sleep 1
  DISPLAY=:77 zelvora &
  game=\$!
  for i in 1 2 3 4 5 6 7 8 9 10; do
    DISPLAY=:77 xwininfo -root -tree | grep -q '\"Zelvora\"' && break
    sleep 1
  done
  DISPLAY=:77 xwininfo -root -tree | grep '\"Zelvora\"'
  sleep 2
  kill -0 \$game
  kill \$game \$xvfb
  echo 'package check: installed with apt, the game started and showed its window'
"
