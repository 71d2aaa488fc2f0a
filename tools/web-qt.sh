#!/bin/sh
# Qt for WebAssembly, built once per machine from Debian's own qt6-base
# source package (tools/qt-source.sh, shared with the Windows build) with
# Debian's emscripten, and kept in a cache outside the clone.
#
# Usage: tools/web-qt.sh [--print-prefix | --env]
#   Builds (or resumes building) the cache, then prints the prefix to give
#   CMake. With --print-prefix it only prints the prefix; with --env it
#   prints the environment emscripten needs, as shell assignments.
#
# The cache, ${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt-<version>-wasm-<id>,
# where <id> is a digest of the options below, is laid out and locked as
# tools/qt-build.sh says, and holds beside that emsdk/, a stand-in for the
# emscripten SDK folder that Qt's build insists on, pointing at Debian's
# emscripten.
#
# Static and single-threaded, so the page needs no cross-origin isolation
# and any static host serves it. Only what the game uses is built, optimised
# for size: Core, Gui (with WebGL, which the wasm platform composes windows
# with), Widgets and the wasm platform plugin, with Qt's bundled third-party
# libraries (FreeType and HarfBuzz draw the Chinese text; the art is a BMP
# and the icon a PNG). Every widget, dialog, model, image format and text
# format the game does not show is left out, and so are the MIME database,
# style sheets, accessibility (this platform has no bridge for it), the
# calendars the game never reads, the XML stream reader and writer, regular
# expressions with PCRE2, and the HTML reader and writer of rich text (the
# game's labels are plain text).
#
# The wasm platform plugin carries three Latin fonts of its own (1 MB)
# that the game never draws with: the page carries its own cut-down faces
# (tools/web-fonts.py), so this build leaves them out of a patched copy of
# the source (patch_source below), and with them the style's PNG icons for
# files, folders, dialog buttons and media, which only widgets the game
# does not have show (the title bars' buttons are drawn from XPMs).
set -eu
here=$(cd "$(dirname "$0")" && pwd)

version=6.4.2
options="-release -static -optimize-size -no-feature-thread
 -nomake tests -nomake examples
 -qt-zlib -no-pcre -qt-harfbuzz -qt-freetype -qt-libpng -no-feature-jpeg
 -no-dbus -no-icu -no-feature-network -no-feature-sql -no-feature-xml
 -no-feature-concurrent -no-feature-printsupport -no-feature-testlib
 -no-feature-mimetype-database -no-feature-style-stylesheet
 -no-feature-cssparser -no-feature-style-windows -no-feature-accessibility
 -no-feature-itemviews -no-feature-completer -no-feature-undocommand
 -no-feature-textodfwriter -no-feature-textmarkdownreader
 -no-feature-textmarkdownwriter -no-feature-textbrowser
 -no-feature-syntaxhighlighter -no-feature-pdf -no-feature-picture
 -no-feature-gif -no-feature-ico -no-feature-movie
 -no-feature-imageformat_ppm -no-feature-imageformat_xbm
 -no-feature-datetimeedit -no-feature-calendarwidget -no-feature-dockwidget
 -no-feature-mdiarea -no-feature-gestures -no-feature-graphicsview
 -no-feature-graphicseffect -no-feature-colordialog -no-feature-fontdialog
 -no-feature-filedialog -no-feature-progressdialog -no-feature-inputdialog
 -no-feature-errormessage -no-feature-wizard -no-feature-messagebox
 -no-feature-systemtrayicon -no-feature-sessionmanager
 -no-feature-splashscreen -no-feature-lcdnumber -no-feature-dial
 -no-feature-toolbox -no-feature-tabwidget -no-feature-commandlinkbutton
 -no-feature-fontcombobox -no-feature-keysequenceedit -no-feature-whatsthis
 -no-feature-tabletevent -no-feature-jalalicalendar -no-feature-hijricalendar
 -no-feature-islamiccivilcalendar -no-feature-sha3-fast
 -no-feature-xmlstream
 -no-feature-regularexpression -no-feature-texthtmlparser"
options=$(echo $options)
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
emversion=$(tr -d '"' </usr/share/emscripten/emscripten-version.txt 2>/dev/null || true)
say() { echo "web-qt: $*" >&2; }
. "$here/qt-build.sh"
[ -f "$toolchain" ] || { say "Debian's emscripten is not installed ($toolchain)"; exit 1; }
# The clang that emcc runs, as Debian's emscripten is configured: its
# LLVM_ROOT and version suffix (clang-14 from the clang-14 package, which
# the emscripten package depends on; a plain "clang" need not be installed).
clang_root=$(em-config LLVM_ROOT 2>/dev/null || true)
clang_suffix=$(em-config CLANG_ADD_VERSION 2>/dev/null || true)
case $clang_suffix in
  '' | None) clang=$clang_root/clang ;;
  *) clang=$clang_root/clang-$clang_suffix ;;
esac
# The patches below are part of the id: another patch is another Qt.
id=$(qt_id "emscripten $emversion" "$(tool_version "$clang" --version)" \
  "$(tool_version wasm-opt --version)" "$(sed -n '/^patch_source()/,/^}/p' "$0")")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt-$version-wasm-$id
prefix=$cache/prefix

# Debian's emscripten runs its Python with EMSDK_PYTHON (a python3 shim
# earlier on PATH makes every compiler call slow) and its JavaScript with
# Debian's modules (acorn) even where node is not Debian's.
export EMSDK="$cache/emsdk" EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs

case ${1:-} in
  --print-prefix) echo "$prefix"; exit 0 ;;
  --env)
    printf 'EMSDK=%s EMSDK_PYTHON=%s NODE_PATH=%s\n' "$EMSDK" "$EMSDK_PYTHON" "$NODE_PATH"
    exit 0
    ;;
esac
[ -f "$prefix/.zelvora-complete" ] && { echo "$prefix"; exit 0; }

qt_lock

# The source as linked copies of the shared one's files, patched where
# this build needs it; sed writes each patched file anew, so the shared
# source stays as it was:
#   - the plugin's font resource is cut out of its CMake file;
#   - the common style's private header gets the QHash it uses, which it
#     has from other headers only while the item views are built;
#   - the plugin's clipboard no longer asks the browser for the clipboard
#     permissions at start: it drops the answers unread, and WebKit rejects
#     the names it does not know, a rejection that nothing handled;
#   - the style's icon resources are cut out of the Widgets CMake file, and
#     QApplication no longer initialises the one it names;
#   - the browser's file-open helper, which matches name filters with
#     regular expressions, is built only with them (only the file dialog,
#     not built here, calls it);
#   - Core's configure no longer requires PCRE2 whatever the options say:
#     it is needed only for regular expressions, and without them it is
#     not built at all;
#   - the file system's model (part of Gui whatever the game needs) calls
#     its name filters' regular expressions only where they are built.
patch_source() {
  sed -i '/^# Resources:$/,/^)$/d; /^qt_internal_add_resource(QWasmIntegrationPlugin "wasmfonts"$/,/^)$/d' \
    "$1/src/plugins/platforms/wasm/CMakeLists.txt" &&
    ! grep -q wasmfonts "$1/src/plugins/platforms/wasm/CMakeLists.txt" &&
    sed -i 's|^#include "qstyleoption.h"$|&\n#include <QtCore/qhash.h>|' \
      "$1/src/widgets/styles/qcommonstyle_p.h" &&
    grep -q '^#include <QtCore/qhash.h>$' "$1/src/widgets/styles/qcommonstyle_p.h" &&
    sed -i '/^    if (hasClipboardApi && hasPermissionsApi && !isFirefox)$/,/^        initClipboardPermissions();$/d' \
      "$1/src/plugins/platforms/wasm/qwasmclipboard.cpp" &&
    [ "$(grep -c 'initClipboardPermissions()' "$1/src/plugins/platforms/wasm/qwasmclipboard.cpp")" = 1 ] &&
    sed -i '/^qt_internal_add_resource(Widgets "qstyle1\{0,1\}"$/,/^)$/d' \
      "$1/src/widgets/CMakeLists.txt" &&
    ! grep -q '"qstyle' "$1/src/widgets/CMakeLists.txt" &&
    sed -i '/^    Q_INIT_RESOURCE(qstyle);$/d' "$1/src/widgets/kernel/qapplication.cpp" &&
    ! grep -q 'Q_INIT_RESOURCE(qstyle)' "$1/src/widgets/kernel/qapplication.cpp" &&
    sed -i 's|^qt_internal_extend_target(Gui CONDITION WASM$|& AND QT_FEATURE_regularexpression|' \
      "$1/src/gui/CMakeLists.txt" &&
    grep -A2 '^qt_internal_extend_target(Gui CONDITION WASM AND QT_FEATURE_regularexpression$' \
      "$1/src/gui/CMakeLists.txt" | grep -q 'platform/wasm/qwasmlocalfileaccess.cpp' &&
    sed -i '/^set_package_properties(WrapPCRE2 PROPERTIES TYPE REQUIRED)$/d' \
      "$1/src/corelib/configure.cmake" &&
    ! grep -q 'WrapPCRE2 PROPERTIES TYPE REQUIRED' "$1/src/corelib/configure.cmake" &&
    sed -i -e '/^    if (changingCaseSensitivity)$/{i #if QT_CONFIG(regularexpression)' \
      -e 'N;a #endif' -e '}' "$1/src/gui/itemmodels/qfilesystemmodel.cpp" &&
    grep -B1 -A2 '^    if (changingCaseSensitivity)$' "$1/src/gui/itemmodels/qfilesystemmodel.cpp" |
      tr '\n' '|' | grep -q '^#if QT_CONFIG(regularexpression)|    if (changingCaseSensitivity)|        d->rebuildNameFilterRegexps();|#endif|$'
}
if [ ! -f "$cache/src/.zelvora-patched" ]; then
  shared=$(sh "$here/qt-source.sh")
  rm -rf "$cache/src"
  cp -al "$shared" "$cache/src"
  patch_source "$cache/src" || { say "the source was not as this build expects to patch it"; exit 1; }
  touch "$cache/src/.zelvora-patched"
fi
src=$cache/src

# The stand-in SDK: Qt reads EMSCRIPTEN_ROOT from $EMSDK/.emscripten and
# runs $EMSDK/upstream/emscripten/emcc for its version.
mkdir -p "$EMSDK/upstream/emscripten"
echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$EMSDK/.emscripten"
for tool in emcc em++ emar emranlib em-config; do
  ln -sf /usr/share/emscripten/wrapper "$EMSDK/upstream/emscripten/$tool"
done
ln -sfn /usr/share/emscripten/cmake "$EMSDK/upstream/emscripten/cmake"

qt_build "$src" -platform wasm-emscripten -qt-host-path /usr -- \
  -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
