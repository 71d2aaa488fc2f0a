#!/bin/sh
# The Windows packages of a cross build: the portable folder as a zip, and
# the installer.
#
# Usage: tools/windows-package.sh BUILD_DIR QT_PREFIX
#   BUILD_DIR holds the built zelvora.exe (the windows preset's folder);
#   QT_PREFIX is the Qt for Windows it was built against. Either may be
#   relative to the current folder, and may hold spaces.
# Writes, in BUILD_DIR:
#   Zelvora-<version>/                 the folder as a player gets it
#   Zelvora-<version>-win64.zip        that folder, zipped
#   Zelvora-<version>-setup.exe        the NSIS installer of the same files
# <version> is project(VERSION), as the build wrote it into version/version.
#
# The folder is laid out the way Qt's deployment expects: the program and
# every DLL it loads beside it, the platform plugin in platforms/ and the
# style in styles/ (Qt looks for plugins in the program's own folder). The
# DLLs are found by CMake's walk of the import tables through Qt's bin/ and
# the MinGW runtime (cmake/windows-dlls.cmake), which stops with the name of
# a DLL that is in neither and is not Windows' own. Everything is stripped
# of its symbols.
#
# With SOURCE_DATE_EPOCH set (make dist), every file of the folder gets that
# time and the zip lists them in a fixed order with no owners or extra
# fields, so that the same build gives the same bytes.
set -eu
say() { echo "windows-package: $*" >&2; }
[ $# -eq 2 ] || { say "usage: tools/windows-package.sh BUILD_DIR QT_PREFIX"; exit 2; }
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
triple=x86_64-w64-mingw32

[ -f "$build/zelvora.exe" ] || { say "no $build/zelvora.exe: build it first"; exit 1; }
[ -f "$build/version/version" ] || { say "no $build/version/version: configure it first"; exit 1; }
version=$(cat "$build/version/version")
name=Zelvora-$version
stage=$build/$name

rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles"
cp "$build/zelvora.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Where DLLs come from, in order.
gcc_dir=$(dirname "$($triple-g++-posix -print-libgcc-file-name)")
cmake -DSTAGE="$stage" -DDIRECTORIES="$qt/bin;$gcc_dir;/usr/$triple/lib" \
  -DOBJDUMP="$triple-objdump" -DSYSROOT_LIB="/usr/$triple/lib" \
  -P "$root/cmake/windows-dlls.cmake" >&2

find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
say "$(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ')"

# The zip: its members in byte order of their names, stored with no extra
# fields (-X) and in UTC (zip writes local times).
rm -f "$build/$name-win64.zip"
(cd "$build" && find "$name" | LC_ALL=C sort |
  TZ=UTC zip -q -X -@ "$name-win64.zip")
say "$build/$name-win64.zip: $(du -k "$build/$name-win64.zip" | cut -f1) KiB"

# The installer installs the folder's files one by one, and its uninstaller
# removes those and nothing else (not a folder the player chose that held
# files of its own).
rm -f "$build/$name-setup.exe"
files=$build/installer-files.nsh
remove=$build/installer-remove.nsh
winpath() { echo "$1" | sed 's|^\./||; s|^\.$||; s|/|\\|g'; }
(cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
  dir=$(winpath "$(dirname "$f")")
  echo "SetOutPath \"\$INSTDIR${dir:+\\$dir}\""
  echo "File \"$stage/${f#./}\""
done >"$files"
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    echo "Delete \"\$INSTDIR\\$(winpath "$f")\""
  done
  # Its sub-folders, deepest first, and each only if it is empty.
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    echo "RMDir \"\$INSTDIR\\$(winpath "$d")\""
  done
} >"$remove"
# makensis matches its options (/ifndef, …) with the locale's case rules,
# and so fails in a Turkish one (dotless i): it runs in the C locale, its
# script read as UTF-8 all the same.
LC_ALL=C makensis -V2 -INPUTCHARSET UTF8 -DVERSION_NSH="$build/version/version.nsh" \
  -DICON="$root/resources/zelvora-windows.ico" -DFILES="$files" \
  -DREMOVE="$remove" -DOUTFILE="$build/$name-setup.exe" \
  "$root/dist/windows/zelvora.nsi" >&2
say "$build/$name-setup.exe: $(du -k "$build/$name-setup.exe" | cut -f1) KiB"
