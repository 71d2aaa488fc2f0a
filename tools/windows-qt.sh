#!/bin/sh
# Qt for 64-bit Windows, cross-built once per machine from Debian's own
# qt6-base source package (tools/qt-source.sh), with Debian's patches
# applied, and kept in a cache outside the clone for every later build.
#
# Usage: tools/windows-qt.sh [--print-prefix]
#   Builds (or resumes building) the cache, then prints the prefix to give
#   CMake as CMAKE_PREFIX_PATH. With --print-prefix it only prints the prefix.
#
# The cache, ${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt-<version>-mingw64-<id>,
# where <id> is a digest of the options below, Debian's source version, the
# compilers' versions and the toolchain file (qt_id), is laid out and locked
# as tools/qt-build.sh says.
#
# Only what the game uses is built: Core, Gui, Widgets, Test (for the
# cross-built tests), the windows platform plugin and the windowsvista style,
# with Qt's bundled third-party libraries, and with precompiled headers,
# which shorten the cold build. The widgets, dialogs, text formats, image
# formats, calendars and the MIME database the game never shows or reads
# are left out, as in the page's Qt. What a Windows player may rely on, or
# the windows plugin and style build against, stays in: accessibility, the
# message box (the error box), the standard dialogs and the item views,
# and the input dialog, whose header the windowsvista style includes
# whatever the features.
# Unlike the page's Qt it is built for speed (-O2), not size. Two traps of
# this source:
#   - its tarball has no src/3rdparty/wintab, so tablet input is off;
#   - with Direct2D off, the windows plugin only links with directwrite3
#     off too: text is drawn through GDI.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

version=6.4.2
options="-release -shared -nomake tests -nomake examples
 -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -no-feature-jpeg
 -no-opengl -no-dbus -no-icu -no-feature-vulkan
 -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
 -no-feature-printsupport -no-feature-tabletevent
 -no-feature-direct2d -no-feature-directwrite3
 -no-feature-mimetype-database -no-feature-style-stylesheet
 -no-feature-cssparser -no-feature-undocommand
 -no-feature-textodfwriter -no-feature-textmarkdownreader
 -no-feature-textmarkdownwriter -no-feature-textbrowser
 -no-feature-syntaxhighlighter -no-feature-pdf -no-feature-picture
 -no-feature-gif -no-feature-ico -no-feature-movie
 -no-feature-imageformat_ppm -no-feature-imageformat_xbm
 -no-feature-datetimeedit -no-feature-calendarwidget -no-feature-dockwidget
 -no-feature-mdiarea -no-feature-graphicsview -no-feature-graphicseffect
 -no-feature-progressdialog -no-feature-errormessage
 -no-feature-wizard -no-feature-splashscreen -no-feature-lcdnumber
 -no-feature-dial -no-feature-toolbox -no-feature-commandlinkbutton
 -no-feature-fontcombobox -no-feature-keysequenceedit
 -no-feature-jalalicalendar -no-feature-hijricalendar
 -no-feature-islamiccivilcalendar -no-feature-sha3-fast"
options=$(echo $options)
say() { echo "windows-qt: $*" >&2; }
. "$here/qt-build.sh"
id=$(qt_id "$(tool_version x86_64-w64-mingw32-gcc-posix --version)" \
  "$(tool_version x86_64-w64-mingw32-g++-posix --version)" \
  "$(tool_version x86_64-w64-mingw32-ld --version)" \
  "$(cat "$root/cmake/mingw64.cmake")")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelvora/qt-$version-mingw64-$id
prefix=$cache/prefix

if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$prefix/.zelvora-complete" ] && { echo "$prefix"; exit 0; }

qt_lock

# Debian's source, unpacked once per machine.
src=$(sh "$here/qt-source.sh")

# The cache keeps its own copy of the toolchain: Qt's installed CMake files
# name it, and the clone it came from may go.
[ -f "$cache/build/.zelvora-configured" ] ||
  cp "$root/cmake/mingw64.cmake" "$cache/mingw64.cmake"
qt_build "$src" -xplatform win32-g++ -qt-host-path /usr -- \
  -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cache/mingw64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
