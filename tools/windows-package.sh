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
    f=$(find "$d" -maxdepth 1 -iname "$1" | head -n 1)
    [ -n "$f" ] && { echo "$f"; return 0; }
  done
  return 1
}
# The system's DLLs, once seen, are not looked for again.
system=" "
queue="$stage/zelvora.exe $stage/platforms/qwindows.dll $stage/styles/qwindowsvistastyle.dll"
while [ -n "$queue" ]; do
  set -- $queue
  file=$1
  shift
  queue="$*"
  for dll in $(imports "$file"); do
    case $system in *" $dll "*) continue ;; esac
    [ -n "$(find "$stage" -maxdepth 1 -iname "$dll")" ] && continue
    if src=$(find_dll "$dll"); then
      cp "$src" "$stage/"
      queue="$queue $stage/$(basename "$src")"
    else
      system="$system$dll "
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
