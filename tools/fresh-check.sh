#!/bin/sh
# The README's two commands on a clean Debian 12, as a newcomer types them:
# a fresh copy of a minimal tree (made once under build/), a fresh clone of
# HEAD in it, `make run` there against an Xvfb of this machine until the
# window titled "Zelvora" shows, then `make test` in the same tree. Prints
# one verdict line; exits non-zero on any failure. Logs and the tree's
# output go to build/fresh-check/. Needs root.
#
# RUN_TIMEOUT and TEST_TIMEOUT bound the two commands, in seconds (defaults
# 1800 and 3600: both install packages and build from nothing).
#
# With --web it runs `make web-test` in the fresh tree instead (which builds
# Qt for WebAssembly there from nothing, then the page, and plays it in the
# tree's own Chromium), bounded by WEB_TIMEOUT (default 5400 s).
set -eu
web=""
[ "${1:-}" = --web ] && web=yes
top=$(cd "$(dirname "$0")/.." && pwd -P)
out=$top/build/fresh-check
base=$top/build/bookworm
tree=$out/tree
run_timeout=${RUN_TIMEOUT:-1800}
test_timeout=${TEST_TIMEOUT:-3600}

verdict() {
  echo "fresh-check: $*"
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

. "$top/tools/debian-tree.sh"

xvfb=""
cleanup() {
  release_tree "$tree"
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir -p "$out"
base_tree "$base" || fail "could not make the minimal Debian 12 tree"
copy_tree "$base" "$tree"
git clone -q --no-hardlinks "$top" "$tree/root/zelvora"
commit=$(git -C "$top" rev-parse --short HEAD)

# Runs a command in the tree as root in a newcomer's plain environment;
# NAME=VALUE arguments before the command add to it.
in_tree() {
  chroot "$tree" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@"
}

# --- make web-test alone, with no display: the browser is headless.
if [ -n "$web" ]; then
  start=$(date +%s)
  if ! in_tree timeout -k 10 "${WEB_TIMEOUT:-5400}" \
    sh -c 'cd /root/zelvora && make web-test' >"$out/web.log" 2>&1 </dev/null; then
    tail -n 40 "$out/web.log" >&2
    fail "make web-test failed after $(($(date +%s) - start)) s (log: $out/web.log)"
  fi
  verdict "PASS: on a clean Debian 12 with a fresh clone of $commit, make" \
    "web-test passed in $(($(date +%s) - start)) s"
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
  tail -n 40 "$out/test.log" >&2
  fail "make test failed after $(($(date +%s) - start)) s (log: $out/test.log)"
fi
test_time=$(($(date +%s) - start))
verdict "PASS: on a clean Debian 12 with a fresh clone of $commit, make run" \
  "showed the window \"Zelvora\" after ${run_time} s and make test passed" \
  "in ${test_time} s"
