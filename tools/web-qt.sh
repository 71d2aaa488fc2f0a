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
# and any static host serves it. Only what the game uses is built: Core,
# Gui (with WebGL, which the wasm platform composes windows with), Widgets
# and the wasm platform plugin, with Qt's bundled third-party libraries.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

version=6.4.2
options="-release -static -no-feature-thread -nomake tests -nomake examples
 -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -no-feature-jpeg
 -no-dbus -no-icu -no-feature-network -no-feature-sql -no-feature-xml
 -no-feature-concurrent -no-feature-printsupport -no-feature-testlib"
options=$(echo $options)
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
emversion=$(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null | tr -d '"' || true)
id=$(printf '%s\n%s\n' "$options" "$emversion" | sha256sum | cut -c1-8)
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

say() { echo "web-qt: $*" >&2; }
[ -f "$toolchain" ] || { say "Debian's emscripten is not installed ($toolchain)"; exit 1; }
. "$here/qt-build.sh"
qt_lock

src=$(sh "$here/qt-source.sh")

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
