#!/bin/sh
# Installs into a scratch folder and builds the Debian package, then checks
# what a desktop and a package manager will see: the installed files, the
# desktop entry and AppStream metadata (validated), and the package's file
# list and dependency fields, and that all of them carry the version.
# Usage: test_package.sh <build dir> <project(VERSION)>
set -eu
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/root" >/dev/null
app=com.example.Zelvora
for f in bin/zelvora share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/32x32/apps/$app.png share/icons/hicolor/64x64/apps/$app.png \
         share/icons/hicolor/128x128/apps/$app.png share/icons/hicolor/256x256/apps/$app.png; do
  [ -f "$work/root/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$work/root/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" \
  "$work/root/share/metainfo/$app.metainfo.xml" || fail "metadata lacks release $version"

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
deb=$(ls "$work"/pkg/zelvora_"$version"_*.deb)
[ -f "$deb" ] || fail "no package"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/zelvora ./usr/share/applications/$app.desktop \
         ./usr/share/metainfo/$app.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/$app.png; do
  echo "$files" | grep -qx "$f" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-wqy-microhei fonts-liberation; do
  echo "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "$recommends" | grep -qw qt6-wayland || fail "Recommends lacks qt6-wayland: $recommends"
[ "$(dpkg-deb -f "$deb" Package)" = zelvora ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
echo "package: $(basename "$deb")"
echo "Depends: $depends"
echo "Recommends: $recommends"
