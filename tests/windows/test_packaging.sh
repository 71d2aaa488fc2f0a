#!/bin/sh
# tools/windows-package.sh from a build folder and a Qt whose paths have
# spaces, run from another folder: it must make the zip and the installer
# with every DLL; and with one of Qt's DLLs taken away it must stop, name
# that DLL, and leave no zip.
# Usage: test_packaging.sh <windows build dir> <Qt for Windows prefix>
set -eu
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

b="$work/a build"
q="$work/a Qt"
mkdir -p "$b/version" "$q/bin"
cp "$build/zelvora.exe" "$b/"
cp "$build/version/version" "$build/version/version.nsh" "$b/version/"
ln -s "$qt/plugins" "$q/plugins"
for dll in "$qt"/bin/*.dll; do ln -s "$dll" "$q/bin/"; done
version=$(cat "$b/version/version")

cd "$work"
sh "$root/tools/windows-package.sh" "a build" "a Qt" 2>"$work/log" ||
  { cat "$work/log"; fail "packaging from paths with spaces"; }
for f in zelvora.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
         libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll \
         styles/qwindowsvistastyle.dll; do
  unzip -l "$b/Zelvora-$version-win64.zip" | grep -q " Zelvora-$version/$f$" ||
    fail "the zip lacks $f"
done
[ -s "$b/Zelvora-$version-setup.exe" ] || fail "no installer"
echo "packaging from paths with spaces: the zip and the installer"

rm "$q/bin/Qt6Gui.dll" "$b/Zelvora-$version-win64.zip"
if sh "$root/tools/windows-package.sh" "a build" "a Qt" 2>"$work/log"; then
  fail "packaging went on without Qt6Gui.dll"
fi
grep -q "qt6gui.dll" "$work/log" || { cat "$work/log"; fail "the error does not name qt6gui.dll"; }
[ ! -e "$b/Zelvora-$version-win64.zip" ] || fail "a zip was made without Qt6Gui.dll"
echo "without Qt6Gui.dll: stopped, naming it: $(grep -m1 qt6gui.dll "$work/log")"
