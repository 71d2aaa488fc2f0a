#!/bin/sh
# The Windows packages of a cross build: the portable folder as a zip, and
# the installer.
#
# Usage: tools/windows-package.sh BUILD_DIR QT_PREFIX
#   BUILD_DIR holds the built zelvora.exe (the windows preset's folder);
#   QT_PREFIX is the Qt for Windows it was built against.
# Writes, in BUILD_DIR:
#   Zelvora-<version>/                 the folder as a player gets it
#   Zelvora-<version>-win64.zip        that folder, zipped
#   Zelvora-<version>-setup.exe        the NSIS installer of the same files
#
# The folder is laid out the way Qt's deployment expects: the program and
# every DLL it loads beside it, the platform plugin in platforms/ and the
# style in styles/ (Qt looks for plugins in the program's own folder). The
# DLLs are found by following the import tables from the program and the
# plugins through Qt's bin/ and the MinGW runtime; a DLL found in none of
# them is the system's. Everything is stripped of its symbols.
set -eu
build=$(cd "$1" && pwd)
qt=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
version=$(sed -n 's/^project(Zelvora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=Zelvora-$version
stage=$build/$name
triple=x86_64-w64-mingw32

say() { echo "windows-package: $*" >&2; }
[ -f "$build/zelvora.exe" ] || { say "no $build/zelvora.exe: build it first"; exit 1; }

# Where DLLs come from, in order.
gcc_dir=$(dirname "$($triple-g++-posix -print-libgcc-file-name)")
search="$qt/bin $gcc_dir /usr/$triple/lib"

rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles"
cp "$build/zelvora.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# The DLLs a PE file imports, lower-cased.
imports() {
  $triple-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'
}
find_dll() {
  for d in $search; do
    for f in "$d"/*; do
      [ "$(basename "$f" | tr 'A-Z' 'a-z')" = "$1" ] && { echo "$f"; return 0; }
    done
  done
  return 1
}
queue="$stage/zelvora.exe $stage/platforms/qwindows.dll $stage/styles/qwindowsvistastyle.dll"
while [ -n "$queue" ]; do
  set -- $queue
  file=$1
  shift
  queue="$*"
  for dll in $(imports "$file"); do
    [ -e "$stage/$dll" ] && continue
    ls "$stage" | tr 'A-Z' 'a-z' | grep -qx "$dll" && continue
    if src=$(find_dll "$dll"); then
      cp "$src" "$stage/"
      queue="$queue $stage/$(basename "$src")"
    fi
  done
done
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
  $triple-strip --strip-unneeded "$f"
done
say "$(ls "$stage" | tr '\n' ' ')"

rm -f "$build/$name-win64.zip"
(cd "$build" && zip -qr -X "$name-win64.zip" "$name")
say "$build/$name-win64.zip: $(du -k "$build/$name-win64.zip" | cut -f1) KiB"

# The installer installs the folder's files one by one, and its uninstaller
# removes those and nothing else (not a folder the player chose that held
# files of its own).
rm -f "$build/$name-setup.exe"
files=$build/installer-files.nsh
remove=$build/installer-remove.nsh
winpath() { echo "$1" | sed 's|^\./||; s|^\.$||; s|/|\\|g'; }
(cd "$stage" && find . -type f | sort) | while read -r f; do
  dir=$(winpath "$(dirname "$f")")
  echo "SetOutPath \"\$INSTDIR${dir:+\\$dir}\""
  echo "File \"$stage/${f#./}\""
done >"$files"
{
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    echo "Delete \"\$INSTDIR\\$(winpath "$f")\""
  done
  # Its sub-folders, deepest first, and each only if it is empty.
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    echo "RMDir \"\$INSTDIR\\$(winpath "$d")\""
  done
} >"$remove"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$root/resources/zelvora-windows.ico" -DFILES="$files" \
  -DREMOVE="$remove" -DOUTFILE="$build/$name-setup.exe" \
  "$root/dist/windows/zelvora.nsi" >&2
say "$build/$name-setup.exe: $(du -k "$build/$name-setup.exe" | cut -f1) KiB"
