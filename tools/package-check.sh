#!/bin/sh
# Checks the built Debian package with lintian (no tag at all), then
# installs it into a clean tree of each Debian release asked for with apt,
# as a user would: its manual page must show with `man zelvora`, the game,
# started by an ordinary user from a login shell (whose PATH has
# /usr/games), must open its window titled "Zelvora" under Xvfb and keep
# running, and purging the package must leave none of its files behind.
# One package serves both releases: built on Debian 12, it depends on
# library names that Debian 13 provides too. One built on Debian 13 is
# checked there alone.
# Usage: package-check.sh <folder holding zelvora_*.deb> [12] [13]
#   (default both; needs root)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd -P)
pkgdir=$(cd "$1" && pwd)
shift
releases=${*:-12 13}
deb=$(ls "$pkgdir"/zelvora_*.deb | head -n 1)
[ "$(id -u)" -eq 0 ] || {
  echo "package-check: needs root (it makes a Debian tree and chroots into it)" >&2
  exit 1
}
sh "$top/tools/deps.sh" fresh
sh "$top/tools/deps.sh" package
sh "$top/tests/install/lintian.sh" "$deb"

. "$top/tools/debian-tree.sh"
check=$top/build/package-check
trap 'release_tree "$check"' EXIT
name=$(basename "$deb")

# check_in RELEASE: the package installed, shown, started and purged in a
# fresh copy of a clean tree of that release.
check_in() {
  suite=$(debian_suite "$1") || {
    echo "package-check: no such release '$1' (12 or 13)" >&2
    exit 1
  }
  echo "package check: on a clean Debian $1"
  base_tree "$top/build/$suite" "$suite"
  copy_tree "$top/build/$suite" "$check"
  cp "$deb" "$check/tmp/"

  chroot "$check" sh -eu -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq ./tmp/$name xvfb x11-utils man-db >/dev/null
  man -w zelvora | grep -qx /usr/share/man/man6/zelvora.6.gz
  MANWIDTH=80 man zelvora 2>&1 | grep -q '^ZELVORA(6)'
  echo 'package check: man zelvora shows the manual page'
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/display \
    >/dev/null 2>&1 &
  for i in \$(seq 100); do grep -q . /tmp/display && break; sleep 0.1; done
  display=:\$(cat /tmp/display)
  useradd --create-home player
  su --login player -c \"DISPLAY=\$display zelvora & echo \\\$! >/tmp/game\" &
  session=\$!
  for i in \$(seq 100); do grep -q . /tmp/game 2>/dev/null && break; sleep 0.1; done
  game=\$(cat /tmp/game)
  export DISPLAY=\$display
  for i in \$(seq 60); do
    xwininfo -root -tree | grep -q '\"Zelvora\"' && break
    sleep 1
  done
  xwininfo -root -tree | grep '\"Zelvora\"'
  sleep 2
  kill -0 \$game
  kill \$game
  wait \$session || true
  echo 'package check: installed with apt, the game started and showed its window'
  files=\$(dpkg-query -L zelvora | while read -r f; do [ -f \"\$f\" ] && echo \"\$f\"; done)
  echo \"\$files\" | grep -qx /usr/games/zelvora
  apt-get purge -y -qq zelvora >/dev/null
  for f in \$files; do
    [ ! -e \"\$f\" ] || { echo \"package check: \$f is left after purging\" >&2; exit 1; }
  done
  [ ! -e /usr/share/doc/zelvora ] || { echo 'package check: /usr/share/doc/zelvora is left' >&2; exit 1; }
  echo 'package check: purged with apt, none of its files left'
  "
}

# A package built on a later release depends on its newer libraries.
host=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}") || host=""
for release in $releases; do
  case $host in
    '' | *[!0-9]*) ;;
    *)
      if [ "$release" -lt "$host" ] 2>/dev/null; then
        echo "package check: not on Debian $release: a package built on" \
          "Debian $host needs its newer libraries (make dist builds the" \
          "release's package on Debian 12)"
        continue
      fi
      ;;
  esac
  check_in "$release"
done
