#!/bin/sh
# make soak: long runs that the test suite is too short for.
#   1. The engine: SOAK_OPS (default 10 million) operations of random play,
#      every one checked (tests/engine/test_random_play.cpp), resident
#      memory sampled every 10 seconds.
#   2. The real window under Xvfb: 3000 Starts in a row, then SOAK_TIME
#      seconds (default 600) of play at 1 ms, every tick, key and command
#      checked, resident memory sampled every 10 seconds
#      (tools/soak/soak_window.cpp).
# Usage: tools/soak.sh [build folder, default the tree's build/soak]
set -eu
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/soak}
ops=${SOAK_OPS:-10000000}
seconds=${SOAK_TIME:-600}

# Prints the resident memory of process $1 every 10 seconds while it runs.
sample() {
  t=0
  while kill -0 "$1" 2>/dev/null; do
    if [ $((t % 10)) -eq 0 ]; then
      rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true)
      [ -n "$rss" ] && echo "  engine soak: ${t} s, resident ${rss} kB"
    fi
    sleep 1
    t=$((t + 1))
  done
}

echo "== engine: $ops operations of random play"
ZELVORA_RANDOM_PLAY_OPS=$ops QT_QPA_PLATFORM=offscreen \
  "$build/tests/random_play_tests" &
engine=$!
sample "$engine" &
sampler=$!
status=0
wait "$engine" || status=$?
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "engine soak failed ($status)"; exit "$status"; }

echo "== window: ${seconds} s at 1 ms in a real X server"
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  i=0
  while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  export DISPLAY=":$n"
fi
status=0
QT_QPA_PLATFORM=xcb "$build/tests/soak/soak_window" "$seconds" 10 || status=$?
if [ -n "$xvfb" ]; then
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
fi
[ "$status" -eq 0 ] || echo "window soak failed ($status)"
exit "$status"
