#!/bin/sh
# Takes a screenshot of the real game window in the middle of a game: the
# program on a private Xvfb with openbox, a game started from its menu and a
# few pieces steered onto the heap with real key presses; the window, frame
# included, goes to docs/screenshot.png (or the path given).
# Usage: tools/screenshot.sh [OUTPUT.png]
set -eu
# A path given is the caller's; the default is the tree's.
case ${1:-} in
  "") out=$(cd "$(dirname "$0")/.." && pwd)/docs/screenshot.png ;;
  /*) out=$1 ;;
  *) out=$(pwd)/$1 ;;
esac
cd "$(dirname "$0")/.."
sh tools/deps.sh test
cmake --preset dev >/dev/null
cmake --build --preset dev --target zelvora zelvora_screenshot
mkdir -p "$(dirname "$out")"
./build/dev/tests/zelvora_screenshot "$out"
