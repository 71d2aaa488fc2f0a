#!/bin/sh
# Debian's own qt6-base source package, unpacked once per machine with
# Debian's patches applied, for the Windows build's Qt.
#
# Usage: tools/qt-source.sh
#   Fetches and unpacks the source if it is not there yet, then prints its
#   folder: ${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt6-base-<debian version>-src.
#   The folder holds .zelvora-unpacked once it is whole. A lock keeps two
#   callers from unpacking it at once.
#
# The source comes from the deb-src twin of the Debian entry in this
# machine's apt sources, through a private apt list so the system's lists
# stay as they are. The host's moc, rcc and uic must be the same version.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=6.4.2

say() { echo "qt-source: $*" >&2; }
host=$(dpkg-query -W -f '${Version}' qt6-base-dev 2>/dev/null || true)
case $host in
  "$version"*) ;;
  *) say "the host's qt6-base-dev is '$host', not $version"; exit 1 ;;
esac

src=${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt6-base-$host-src
[ -f "$src/.zelvora-unpacked" ] && { echo "$src"; exit 0; }

mkdir -p "$(dirname "$src")"
exec 8>"$src.lock"
if ! flock -n 8; then
  say "another build is unpacking $src; waiting for it"
  flock 8
fi
[ -f "$src/.zelvora-unpacked" ] && { echo "$src"; exit 0; }

. "$here/debian-tree.sh"
mirror=$(debian_mirror)
[ -n "$mirror" ] || { say "no Debian (bookworm or trixie) entry in this machine's apt sources"; exit 1; }
apt="$src.apt"
rm -rf "$apt" "$src" "$src.get"
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$src.get"
echo "deb-src $mirror bookworm main" >"$apt/sources.list"
set -- -o Dir::Etc::SourceList="$apt/sources.list" \
  -o Dir::Etc::SourceParts=/nonexistent -o Dir::State::Lists="$apt/lists" \
  -o Dir::Cache::Archives="$apt/archives"
say "fetching Debian's qt6-base $host source from $mirror"
apt-get "$@" update -qq
(cd "$src.get" && apt-get "$@" source --download-only "qt6-base=$host" >&2)
# dpkg-source checks the signatures and applies debian/patches in order.
dpkg-source --no-copy -x "$src.get"/qt6-base_*.dsc "$src" >&2
touch "$src/.zelvora-unpacked"
rm -rf "$apt" "$src.get"
echo "$src"
