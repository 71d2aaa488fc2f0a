#!/bin/sh
# Every package of a release, into build/dist/, with their checksums:
#   zelvora_<version>_<arch>.deb     the Debian package (make package)
#   Zelvora-<version>-win64.zip      the portable Windows folder (make windows)
#   Zelvora-<version>-setup.exe      the Windows installer (make windows)
#   Zelvora-<version>-web.zip        the page (make web)
#   SHA256SUMS                       sha256sum's lines for the four
# <version> is project(VERSION). Everything is built with SOURCE_DATE_EPOCH
# at the time of the commit checked out (unless it is set already), in UTC
# and the C locale, so that the same commit gives the same bytes; the zips'
# members then get that time, no owners and a fixed order
# (strip-nondeterminism). Last, tests/release/check_packages.sh reads the
# version back out of each package.
#
# Usage: tools/dist.sh [--light]   (make dist; runs from any folder)
#   --light: the two zips alone (no Debian package, and the installer is
#   left out of build/dist), for a quick reproducibility check.
set -eu
say() { echo "dist: $*" >&2; }
light=false
case ${1:-} in
  --light) light=true ;;
  "") ;;
  *) say "usage: tools/dist.sh [--light]"; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    say "not a git clone: set SOURCE_DATE_EPOCH to the source's time"
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  say "warning: the tree has changes not committed; these packages are not" \
    "those of $(git rev-parse --short HEAD)"
fi

start=$(date +%s)
if $light; then
  make --no-print-directory windows web
else
  make --no-print-directory package windows web
fi
version=$(cat build/windows/version/version)

out=build/dist
rm -rf "$out"
mkdir -p "$out"
cp "build/windows/Zelvora-$version-win64.zip" "build/web/Zelvora-$version-web.zip" "$out/"
if ! $light; then
  cp build/package/zelvora_"$version"_*.deb "build/windows/Zelvora-$version-setup.exe" "$out/"
fi
strip-nondeterminism --timestamp "$SOURCE_DATE_EPOCH" --type zip "$out"/*.zip
(cd "$out" && sha256sum -- * >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)

sh tests/release/check_packages.sh "$out" "$version"
say "$(cd "$out" && ls | tr '\n' ' ')in $root/$out, $(($(date +%s) - start)) s"
cat "$out/SHA256SUMS"
