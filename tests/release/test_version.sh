#!/bin/sh
# project(VERSION) reaches every file that shows the version: a copy of the
# tree, in a folder whose path has a space, with only the project() line
# changed, configured for each version of the table below; every generated
# file must show the new version, in the form its reader wants, and none
# the old one; the changelog and the manual page are dated by
# SOURCE_DATE_EPOCH, or without it by the tree, never by the clock. The packages take their names from the same version (make
# dist checks the built ones: tests/release/check_packages.sh).
# Usage: test_version.sh <source dir> <the current project(VERSION)>
set -eu
src=$(cd "$1" && pwd)
old=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"; }

copy="$work/a tree"
mkdir "$copy"
tar -C "$src" --exclude=./build --exclude=./.git --exclude=node_modules -cf - . |
  tar -C "$copy" -xf -
grep -q "^project(Zelvora VERSION $old " "$copy/CMakeLists.txt" ||
  fail "CMakeLists.txt has no project(Zelvora VERSION $old …)"

# version, Windows' four numbers
for case in "3.0.1 3.0.1.0" "12.5 12.5.0.0" "1.2.3.4 1.2.3.4"; do
  set -- $case
  new=$1 quad=$2
  commas=$(echo "$quad" | tr . ,)
  echo "version $new"
  sed -i "s/^project(Zelvora VERSION [0-9.]* /project(Zelvora VERSION $new /" \
    "$copy/CMakeLists.txt"
  rm -rf "$copy/build"
  # 1700000000 is 2023-11-14 in UTC: the metadata's release date.
  SOURCE_DATE_EPOCH=1700000000 cmake -S "$copy" -B "$copy/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DZELVORA_TESTS=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure with $new"; }
  v="$copy/build/version"
  [ "$(cat "$v/version")" = "$new" ] || fail "version: $(cat "$v/version")"
  has "$v/UnitFormAbout.ui" "<string>(Ver $new)</string>"
  has "$v/zelvora.rc" "FILEVERSION $commas"
  has "$v/zelvora.rc" "PRODUCTVERSION $commas"
  has "$v/zelvora.rc" "VALUE \"FileVersion\", \"$new\""
  has "$v/zelvora.rc" "VALUE \"ProductVersion\", \"$new\""
  has "$v/zelvora.manifest" "name=\"Zelvora\" version=\"$quad\""
  has "$v/com.example.Zelvora.metainfo.xml" \
    "<release version=\"$new\" date=\"2023-11-14\"/>"
  has "$v/version.nsh" "!define VERSION \"$new\""
  has "$v/version.nsh" "!define VERSION_QUAD \"$quad\""
  # The Debian changelog's entry and the manual page's footer, dated by
  # SOURCE_DATE_EPOCH (2023-11-14 22:13:20 UTC).
  d="$copy/build/doc"
  has "$d/changelog" "zelvora ($new) unstable; urgency=medium"
  has "$d/changelog" "  Tue, 14 Nov 2023 22:13:20 +0000"
  has "$d/zelvora.6" ".TH ZELVORA 6 \"2023-11-14\" \"Zelvora $new\""
  gzip -dc "$d/changelog.gz" | cmp -s - "$d/changelog" || fail "changelog.gz is not the changelog"
  gzip -dc "$d/zelvora.6.gz" | cmp -s - "$d/zelvora.6" || fail "zelvora.6.gz is not the page"
  # The Debian package's version and name (CPack's default:
  # zelvora_<version>_<arch>.deb).
  has "$copy/build/CPackConfig.cmake" "set(CPACK_PACKAGE_VERSION \"$new\")"
  has "$copy/build/CPackConfig.cmake" "set(CPACK_DEBIAN_FILE_NAME \"DEB-DEFAULT\")"
  pattern="(^|[^.0-9])$(echo "$old" | sed 's/\./\\./g')([^.0-9]|$)"
  for f in version/version version/UnitFormAbout.ui version/zelvora.rc \
           version/zelvora.manifest version/com.example.Zelvora.metainfo.xml \
           version/version.nsh doc/changelog doc/zelvora.6; do
    ! grep -qE "$pattern" "$copy/build/$f" || fail "$f still shows $old"
  done
done

# Without SOURCE_DATE_EPOCH, in a tree that is no git clone, the changelog
# and the page take the day CMakeLists.txt last changed (1600000000 is
# 2020-09-13 12:26:40 UTC), not the day they were made.
rm -rf "$copy/build"
touch -d @1600000000 "$copy/CMakeLists.txt"
env -u SOURCE_DATE_EPOCH cmake -S "$copy" -B "$copy/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DZELVORA_TESTS=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure without SOURCE_DATE_EPOCH"; }
has "$copy/build/doc/changelog" "  Sun, 13 Sep 2020 12:26:40 +0000"
has "$copy/build/doc/zelvora.6" ".TH ZELVORA 6 \"2020-09-13\""
echo "the version reached every generated file"
