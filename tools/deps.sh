#!/bin/sh
# Installs the Debian packages that one make target uses, those that are
# missing and only those: a second run installs nothing.
# Usage: tools/deps.sh run|package|test|bench|fuzz|soak|fresh|windows|windows-test|web|web-test|dist
set -eu
what=${1:-test}

# Building and playing: the compiler and build tools, Python 3 for the
# windows' layouts (tools/layout.py), Qt 6 Widgets,
# xcb for the window manager's frame on X11,
# Qt's Wayland platform, a CJK font for the Chinese texts and metric twins
# of Arial and Verdana for the About dialog.
run="cmake make g++ ninja-build python3 pkgconf qt6-base-dev libxcb1-dev
     qt6-wayland fonts-wqy-microhei fonts-liberation fonts-dejavu-core"
# The Debian package: CPack's DEB generator reads the program's shared
# libraries with dpkg-shlibdeps and file; lintian, Debian's checker, is
# run on it by its tests, make package-check and make dist.
package="$run dpkg-dev file lintian"
# The tests: GoogleTest, an X server with a window manager and the tools
# that drive and read it, a Wayland compositor, the validators of the
# installed desktop entry and metadata, man (and groff) for the manual
# page, the package, the format check, what the release scripts' test
# runs, and fontTools with Brotli for the page's fonts' test.
test="$package libgtest-dev libgmock-dev xvfb openbox xdotool x11-utils
      imagemagick weston desktop-file-utils appstream man-db clang-format
      git strip-nondeterminism locales unzip fonttools python3-brotli"

# Windows, cross-built: MinGW-w64 with POSIX threads, dpkg-source for
# Debian's Qt and GoogleTest sources, the host's Qt tools (moc, rcc, uic of
# the same version), NSIS for the installer and zip for the portable folder.
windows="$run g++-mingw-w64-x86-64-posix dpkg-dev googletest nsis zip unzip"
# Its tests run under Wine on Xvfb, with and without a window manager,
# driven by a test program built for this machine like the Linux tests.
windows_test="$test $windows wine wine64"

# The browser build, with no Qt: Debian's emscripten (3.1.6 on Debian 12,
# 3.1.69 on Debian 13; it brings its clang, lld, binaryen, Node.js and
# acorn), the build tools and Python 3 for the layouts, fontTools and the
# fonts it cuts down to the program's and the page's characters as WOFF2
# (Brotli), and Brotli for the compressed copies of the page's files.
web="cmake make ninja-build python3 emscripten fonttools python3-brotli
     fonts-wqy-microhei fonts-liberation fonts-dejavu-core"
# Its test: the three engines a player meets, Debian's own builds:
# Chromium, Firefox ESR and WebKitGTK's MiniBrowser (with WebKitWebDriver),
# the last two on an X server of their own; driven from Node.js by
# libraries from npm; and the field reader, built for this machine with
# Qt in the tests' preset (which needs GoogleTest to configure).
web_test="$web $run chromium firefox-esr webkit2gtk-driver xvfb nodejs npm
          libgtest-dev libgmock-dev"

# A release: every package, then the archives' times, owners and order
# made fixed, and what differs between two builds shown file by file; the
# locales' sources, for a reproducibility check in another language.
dist="$package $windows $web strip-nondeterminism diffoscope-minimal git locales"

case $what in
  run) pkgs=$run ;;
  package) pkgs=$package ;;
  test | soak) pkgs=$test ;;
  bench) pkgs="$test libbenchmark-dev libxcb-xtest0-dev libxcb-damage0-dev" ;;
  fuzz) pkgs="$run clang libclang-rt-dev" ;;
  fresh) pkgs="debootstrap xvfb x11-utils git" ;;
  windows) pkgs=$windows ;;
  windows-test) pkgs=$windows_test ;;
  web) pkgs=$web ;;
  web-test) pkgs=$web_test ;;
  dist) pkgs=$dist ;;
  *)
    echo "tools/deps.sh: unknown target '$what' (run, package, test, bench, fuzz, soak, fresh, windows, windows-test, web, web-test, dist)" >&2
    exit 2
    ;;
esac
pkgs=$(echo $pkgs)

# Windows is built against Qt 6.4.2 made from Debian 12's own source with
# Debian 12's MinGW-w64 (tools/qt-source.sh), which no other release has:
# elsewhere say so before installing anything. A release holds the Windows
# packages too.
case $what in
  windows | windows-test | dist)
    release=$(. /etc/os-release 2>/dev/null &&
      echo "${VERSION_CODENAME:-}/${PRETTY_NAME:-another system}") ||
      release="/a system without /etc/os-release"
    case $release in
      bookworm/*) ;;
      *)
        echo "tools/deps.sh: make $what needs Debian 12 (bookworm), whose Qt" \
          "6.4.2 source and MinGW-w64 it builds with, and this is" \
          "${release#*/}: run it on Debian 12" >&2
        exit 1
        ;;
    esac
    ;;
esac

command -v dpkg >/dev/null 2>&1 || {
  echo "tools/deps.sh: this is not a Debian-like system (no dpkg), so nothing" \
    "was installed: install the equivalents of these Debian packages yourself" \
    "($pkgs), then build with cmake --preset run && cmake --build --preset run." >&2
  exit 1
}

missing=""
for p in $pkgs; do
  # A Node.js from elsewhere brings its own npm, which Debian's would
  # conflict with.
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  dpkg-query -W -f '${Status}' "$p" 2>/dev/null | grep -q 'ok installed$' ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || {
    echo "tools/deps.sh: missing packages:$missing; run as root or install sudo." >&2
    exit 1
  }
  sudo="sudo"
fi
echo "tools/deps.sh: installing$missing"
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends $missing; }; then
  echo "tools/deps.sh: apt-get could not install:$missing (see apt's message above)" >&2
  exit 1
fi
