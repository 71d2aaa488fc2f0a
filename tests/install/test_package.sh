#!/bin/sh
# Installs into a scratch folder and builds the Debian package, then checks
# what a desktop, a reader of manual pages, a package manager and Debian's
# own checker will see: the installed files; the desktop entry and AppStream
# metadata (validated); the manual page (found by man, rendered without a
# warning, naming every menu command of the main window and the environment
# the program reads); the changelog (parsed by dpkg); the package's file
# list and fields; lintian on the package; and that all of them carry the
# version.
# Usage: test_package.sh <build dir> <project(VERSION)> <source dir>
set -eu
build=$1
version=$2
src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/root" >/dev/null
app=com.example.Zelvora
man6=share/man/man6/zelvora.6.gz
doc=share/doc/zelvora
for f in games/zelvora share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/32x32/apps/$app.png share/icons/hicolor/64x64/apps/$app.png \
         share/icons/hicolor/128x128/apps/$app.png share/icons/hicolor/256x256/apps/$app.png \
         $man6 $doc/copyright $doc/changelog.gz; do
  [ -f "$work/root/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$work/root/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" \
  "$work/root/share/metainfo/$app.metainfo.xml" || fail "metadata lacks release $version"

# The manual page: `man zelvora` finds it where it was installed, in the
# games section, and it renders with no warning of any kind from groff
# (man --warnings=w, as groff -ww).
page=$work/root/$man6
found=$(MANPATH=$work/root/share/man man -w zelvora) || fail "man -w zelvora finds nothing"
[ "$found" = "$page" ] || fail "man -w zelvora finds $found, not $page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
  fail "man could not render the manual page: $warnings"
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
echo "$text" | head -n 1 | grep -q '^ZELVORA(6)' || fail "the manual page is not zelvora(6)"
echo "$text" | tail -n 1 | grep -qF "Zelvora $version" || fail "the manual page lacks Zelvora $version"
# Its sections, the environment the program reads, its exit statuses and
# where the README is; then every menu and command of the main window's
# layout, so that a command added there and not here fails.
for want in NAME SYNOPSIS DESCRIPTION KEYS MENUS ENVIRONMENT 'EXIT STATUS' \
            DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR QT_QPA_PLATFORM QT_SCALE_FACTOR \
            README.md; do
  echo "$text" | grep -qF -- "$want" || fail "the manual page lacks $want"
done
for status in 0 1 2; do
  echo "$text" | sed -n '/^EXIT STATUS/,/^[A-Z]/p' | grep -qE "^ +$status +" ||
    fail "the manual page's EXIT STATUS lacks $status"
done
awk '/<property name="(title|text)">/ { want = 1; next }
     want && /<string>/ { sub(/.*<string>/, ""); sub(/<\/string>.*/, ""); print }
     { want = 0 }' "$src/resources/UFormMain.ui" >"$work/menus"
[ -s "$work/menus" ] || fail "no menu texts read from UFormMain.ui"
while IFS= read -r command; do
  echo "$text" | sed -n '/^MENUS/,/^ENVIRONMENT/p' | grep -qF -- "$command" ||
    fail "the manual page's MENUS lacks $command"
done <"$work/menus"

# The changelog: one entry, of this version, that dpkg can read.
changelog=$work/changelog
gzip -dc "$work/root/$doc/changelog.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
  fail "changelog: version $(dpkg-parsechangelog -l "$changelog" -S Version)"
[ "$(dpkg-parsechangelog -l "$changelog" -S Source)" = zelvora ] || fail "changelog: source"

(cd "$build" && umask 022 && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
deb=$(ls "$work"/pkg/zelvora_"$version"_*.deb)
[ -f "$deb" ] || fail "no package"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/zelvora ./usr/share/applications/$app.desktop \
         ./usr/share/metainfo/$app.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/$app.png \
         ./usr/$man6 ./usr/$doc/copyright ./usr/$doc/changelog.gz; do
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

# Debian's checker. Only the optimised build's calls are fortified (the C
# library checks them only when optimising), so an unoptimised build is
# allowed that one informational tag.
allowed=""
grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' "$build/CMakeCache.txt" ||
  allowed=hardening-no-fortify-functions
# shellcheck disable=SC2086
sh "$(dirname "$0")/lintian.sh" "$deb" $allowed || fail "lintian"
echo "package: $(basename "$deb")"
echo "Depends: $depends"
echo "Recommends: $recommends"
