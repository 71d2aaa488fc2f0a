#!/bin/sh
# project(VERSION) reaches every file that shows the version: a copy of the
# tree, in a folder whose path has a space, with only the project() line
# changed, configured for each version of the table below; every generated
# file must show the new version, in the form its reader wants, and none
# the old one. The packages take their names from the same version (make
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
  # The Debian package's version and name (CPack's default:
  # zelvora_<version>_<arch>.deb).
  has "$copy/build/CPackConfig.cmake" "set(CPACK_PACKAGE_VERSION \"$new\")"
  has "$copy/build/CPackConfig.cmake" "set(CPACK_DEBIAN_FILE_NAME \"DEB-DEFAULT\")"
  pattern="(^|[^.0-9])$(echo "$old" | sed 's/\./\\./g')([^.0-9]|$)"
  for f in version UnitFormAbout.ui zelvora.rc zelvora.manifest \
           com.example.Zelvora.metainfo.xml version.nsh; do
    ! grep -qE "$pattern" "$v/$f" || fail "$f still shows $old"
  done
done
echo "the version reached every generated file"
