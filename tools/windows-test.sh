#!/bin/sh
# The Windows build's tests, under Wine on a private Xvfb.
#
# Usage: tools/windows-test.sh BUILD_DIR QT_PREFIX
#   BUILD_DIR is the windows preset's folder, built with its tests, holding
#   the zip and the installer (make windows); QT_PREFIX the Qt for Windows.
#
# 1. The portable tests, cross-built, run by ctest under Wine: engine,
#    platform and window tests on Qt's offscreen platform. Qt's DLLs and
#    the MinGW runtime come through WINEPATH; the prefix is made once in
#    BUILD_DIR/wine and kept for later runs. Before the first test the
#    prefix is booted and left to rest, then one wineserver serves every
#    test. Wine's errors (a DLL it could not load, say) and Qt's messages
#    are in each test's output, which ctest prints for a test that fails;
#    what Wine's own processes said is in BUILD_DIR/wine-boot.log, printed
#    when the boot or a test fails.
# 2. The zip and the installer end to end (tests/windows/), each in a fresh
#    Wine prefix, driven by a test program built for this machine.
# 3. The packaging itself from paths with spaces, and its stop on a missing
#    DLL (tests/windows/test_packaging.sh).
# Ends with one verdict line; exits non-zero when anything failed. The
# folders may be relative to the current one; the presets are the tree's.
set -eu
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
triple=x86_64-w64-mingw32
gcc_dir=$(dirname "$($triple-g++-posix -print-libgcc-file-name)")

# Wine's errors alone (err:), without its notes on what it lacks (fixme:).
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts
export WINEPREFIX="$build/wine"
export WINEPATH="Z:$qt/bin;Z:$gcc_dir;Z:/usr/$triple/lib"

status=0
wine --version
echo "windows-test: the cross-built tests under Wine"
# The prefix is booted and the boot waited for to its end (wineserver -w):
# wineboot -i returns while processes of the boot still run, and the
# server it started ends a few seconds after the last program. Then a
# server that stays up until the tests are over (-p), so that no test
# starts while one is going down, and the prefix's own processes (wineboot
# -i again), started here with their output in the log: started by the
# first test, they would hold its output open, and ctest would wait for
# them until the server ends.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  log=$0
  if ! { wineboot -i && wineserver -w && wineserver -p && wineboot -i; } \
    >"$log" 2>&1 || [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    cat "$log"
    echo "windows-test: Wine could not boot the prefix $WINEPREFIX (above)"
    wineserver -k
    exit 1
  fi
  ctest --preset windows
  rc=$?
  wineserver -k
  if [ $rc -ne 0 ] && [ -s "$log" ]; then
    echo "windows-test: what Wine said while booting and serving the tests" \
      "(some of it, on every run):"
    cat "$log"
  fi
  exit $rc' "$build/wine-boot.log" || status=1

echo "windows-test: the zip and the installer, end to end"
cmake --preset dev >/dev/null
cmake --build --preset dev --target windows_e2e_tests
ZELVORA_WINDOWS_BUILD="$build" "$root/build/dev/tests/windows_e2e_tests" ||
  status=1

echo "windows-test: the packaging from paths with spaces, and a missing DLL"
sh "$root/tests/windows/test_packaging.sh" "$build" "$qt" || status=1

if [ $status -eq 0 ]; then
  echo "windows-test: PASS: $(wine --version) ran the cross-built tests, the zip and the installer; the packaging stops on a missing DLL"
else
  echo "windows-test: FAIL (see above)"
fi
exit $status
