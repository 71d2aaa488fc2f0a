#!/bin/sh
# The README's two commands on a clean Debian 12 or 13, as a newcomer types
# them: a fresh copy of a minimal tree of that release (made once under
# build/), a fresh clone of HEAD in it, `make run` there against an Xvfb of
# this machine until the window titled "Zelvora" shows, then `make test` in
# the same tree. On Debian 13, last, `make windows` must stop at once with
# one line saying that it needs Debian 12 (the other systems' builds are made
# from Debian 12's Qt source with its compilers). Prints one verdict line;
# exits non-zero on any failure. Logs and the tree's output go to
# build/fresh-check/<release>/. Needs root.
#
# Usage: tools/fresh-check.sh [--web | --web-build] [12|13]   (default 12)
#        tools/fresh-check.sh [--web] 12 13
#
# Given both releases, it checks them side by side, each in a process of
# its own (much of a check is spent in apt and dpkg and waiting on X), and
# prints each one's output whole, in the order given, once both have ended;
# exits non-zero if either failed. With --web on fewer than 4 cores, it
# checks one after the other: each runs three browsers.
#
# RUN_TIMEOUT and TEST_TIMEOUT bound the two commands, in seconds (defaults
# 1800 and 3600: both install packages and build from nothing).
#
# With --web it runs `make web-test` in the fresh tree instead (which
# installs emscripten and the browsers there, builds the page with the
# release's own emscripten and plays it in the tree's own browsers),
# bounded by WEB_TIMEOUT (default 5400 s). With --web-build it runs `make
# web` alone and checks that the page folder holds the page, the program
# and its fonts, bounded by WEB_TIMEOUT too: the page built by another
# release's emscripten, cheaply.
set -eu
web=""
case ${1:-} in
  --web) web="test"; shift ;;
  --web-build) web=build; shift ;;
esac
release=${1:-12}
top=$(cd "$(dirname "$0")/.." && pwd -P)
. "$top/tools/debian-tree.sh"

if [ $# -gt 1 ]; then
  # Installed once here, not by both checks at the same time.
  sh "$top/tools/deps.sh" fresh >&2 ||
    { echo "fresh-check: could not install debootstrap, xvfb and x11-utils"; exit 1; }
  mkdir -p "$top/build/fresh-check"
  flag=""
  [ -z "$web" ] || flag=--web
  [ "$web" != build ] || flag=--web-build
  suffix=""
  [ -z "$web" ] || suffix=-web
  together=yes
  [ "$web" != test ] || [ "$(nproc)" -ge 4 ] || together=""
  if [ -n "$together" ]; then
    echo "fresh-check: Debian $(echo "$*" | sed 's/ \([^ ]*\)$/ and \1/')" \
      "side by side; each one's output follows when" \
      "both have ended (build/fresh-check/<release>$suffix.out)"
  else
    echo "fresh-check: Debian $(echo "$*" | sed 's/ \([^ ]*\)$/ and \1/')" \
      "one after the other (fewer than 4 cores); each one's output follows" \
      "when all have ended (build/fresh-check/<release>$suffix.out)"
  fi
  pids=""
  status=0
  for r in "$@"; do
    # shellcheck disable=SC2086
    if [ -n "$together" ]; then
      sh "$0" $flag "$r" >"$top/build/fresh-check/$r$suffix.out" 2>&1 &
      pids="$pids $!"
    else
      sh "$0" $flag "$r" >"$top/build/fresh-check/$r$suffix.out" 2>&1 || status=1
    fi
  done
  # shellcheck disable=SC2086
  trap 'kill $pids 2>/dev/null; exit 130' INT TERM HUP
  for p in $pids; do wait "$p" || status=1; done
  for r in "$@"; do cat "$top/build/fresh-check/$r$suffix.out"; done
  exit $status
fi
run_timeout=${RUN_TIMEOUT:-1800}
test_timeout=${TEST_TIMEOUT:-3600}

verdict() {
  echo "fresh-check (Debian $release): $*"
}
fail() {
  verdict "FAIL: $*"
  exit 1
}

[ "$(id -u)" -eq 0 ] ||
  fail "needs root (it makes a Debian tree and chroots into it): run it as root"
sh "$top/tools/deps.sh" fresh >&2 ||
  fail "could not install debootstrap, xvfb and x11-utils (tools/deps.sh fresh)"
command -v debootstrap >/dev/null 2>&1 ||
  fail "debootstrap is not installed: install it (Debian package debootstrap)"
suite=$(debian_suite "$release") || fail "no such release '$release' (12 or 13)"
out=$top/build/fresh-check/$release
[ -z "$web" ] || out=$out-web
base=$top/build/$suite
tree=$out/tree

xvfb=""
cleanup() {
  release_tree "$tree"
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir -p "$out"
base_tree "$base" "$suite" || fail "could not make the minimal Debian $release tree"
copy_tree "$base" "$tree"
git clone -q --no-hardlinks "$top" "$tree/root/zelvora"
commit=$(git -C "$top" rev-parse --short HEAD)

# The end of a failed command's log, on standard error: when a ctest run in
# it failed, from that run's first line on, so that the output of every
# failing test shows whole; otherwise the last 40 lines.
show_log() {
  first=$(grep -n '^Test project ' "$1" | tail -n 1 | cut -d: -f1)
  if [ -n "$first" ] &&
    tail -n +"$first" "$1" | grep -q '^Errors while running CTest'; then
    tail -n +"$first" "$1" >&2
  else
    tail -n 40 "$1" >&2
  fi
}

# Runs a command in the tree as root in a newcomer's plain environment;
# NAME=VALUE arguments before the command add to it.
in_tree() {
  chroot "$tree" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@"
}

# --- make web-test, or make web, alone, with no display: the browsers are
# headless or on an Xvfb of their own.
if [ -n "$web" ]; then
  command="web-test"
  [ "$web" = test ] || command=web
  start=$(date +%s)
  if ! in_tree timeout -k 10 "${WEB_TIMEOUT:-5400}" \
    sh -c "cd /root/zelvora && make $command" >"$out/web.log" 2>&1 </dev/null; then
    show_log "$out/web.log"
    fail "make $command failed after $(($(date +%s) - start)) s (log: $out/web.log)"
  fi
  took=$(($(date +%s) - start))
  if [ "$web" = build ]; then
    page=$tree/root/zelvora/build/web/zelvora
    for f in index.html page.js zelvora.js zelvora.wasm fonts/zelvora-cjk.woff2 \
      fonts/zelvora-sans.woff2 fonts/zelvora-sans-bold.woff2 fonts/zelvora-dejavu.woff2; do
      [ -s "$page/$f" ] || fail "make web made no $f in build/web/zelvora (log: $out/web.log)"
    done
    emcc=$(in_tree emcc --version 2>/dev/null | sed -n '1s/.*) \([0-9.]*\).*/\1/p')
    verdict "PASS: on a clean Debian $release with a fresh clone of $commit, make" \
      "web built the page with emscripten ${emcc:-of an unknown version} in $took s"
    exit 0
  fi
  verdict "PASS: on a clean Debian $release with a fresh clone of $commit, make" \
    "web-test passed in $took s"
  exit 0
fi

# --- make run, shown on an Xvfb of this machine.
mkdir -p "$out/x"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$out/x/display" \
  2>"$out/x/log" &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$out/x/display" 2>/dev/null && break
  sleep 0.1
done
display=:$(head -n 1 "$out/x/display")
[ "$display" != ":" ] || fail "Xvfb did not start: $(tail -n 1 "$out/x/log")"
# Its socket, for clients in the tree.
mkdir -p "$tree/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$tree/tmp/.X11-unix"

start=$(date +%s)
in_tree DISPLAY="$display" sh -c 'cd /root/zelvora && make run' \
  >"$out/run.log" 2>&1 </dev/null &
game=$!
shown=""
while [ $(($(date +%s) - start)) -lt "$run_timeout" ]; do
  if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Zelvora"'; then
    shown=yes
    break
  fi
  kill -0 "$game" 2>/dev/null || break
  sleep 2
done
run_time=$(($(date +%s) - start))
if [ -z "$shown" ]; then
  tail -n 30 "$out/run.log" >&2
  if kill -0 "$game" 2>/dev/null; then
    fail "make run showed no window within ${run_timeout} s (log: $out/run.log)"
  fi
  fail "make run ended without showing the window (log: $out/run.log)"
fi
end_processes "$tree"
wait "$game" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
xvfb=""
umount "$tree/tmp/.X11-unix"

# --- make test, with no display given: the tests start their own servers.
start=$(date +%s)
if ! in_tree timeout -k 10 "$test_timeout" sh -c 'cd /root/zelvora && make test' \
  >"$out/test.log" 2>&1 </dev/null; then
  show_log "$out/test.log"
  fail "make test failed after $(($(date +%s) - start)) s (log: $out/test.log)"
fi
test_time=$(($(date +%s) - start))

# --- make windows on Debian 13: one line, before anything is installed.
if [ "$release" != 12 ]; then
  if in_tree timeout -k 10 60 sh -c 'cd /root/zelvora && make windows' \
    >"$out/windows.log" 2>&1 </dev/null; then
    fail "make windows did not stop on Debian $release (log: $out/windows.log)"
  fi
  grep -q '^tools/deps.sh: make windows needs Debian 12' "$out/windows.log" ||
    fail "make windows did not say that it needs Debian 12 (log: $out/windows.log)"
  grep -q installing "$out/windows.log" &&
    fail "make windows installed packages before it stopped (log: $out/windows.log)"
fi

verdict "PASS: on a clean Debian $release with a fresh clone of $commit, make" \
  "run showed the window \"Zelvora\" after ${run_time} s and make test" \
  "passed in ${test_time} s"
