# Building Qt for another system into a cache outside the clone, once per
# machine and resumable; sourced by windows-qt.sh.
#
# The caller sets, before calling these:
#   cache    the cache folder, named by the Qt version and qt_id's digest,
#            so that other options, source or tools make another cache
#   prefix   $cache/prefix, where Qt is installed
#   options  the configure options the digest was made of
#   say      a function that writes its arguments to standard error
#
# The cache holds build/ (the build folder, where a build cut short
# resumes) and prefix/, with prefix/.zelvora-complete written last: a
# prefix without it is unfinished.

# Prints the cache's id: a digest of the options, the Debian version of
# the qt6-base source (its revision carries Debian's patches) and each
# argument, the text of a tool that goes into the build (a compiler's
# version, a toolchain file). An empty argument is an error, not a gap:
# two Qts built with different tools must not share a cache.
qt_id() {
  qt_debian=$(dpkg-query -W -f '${source:Version}' qt6-base-dev 2>/dev/null || true)
  [ -n "$qt_debian" ] || { say "cannot read the version of qt6-base-dev"; return 1; }
  for qt_part in "$@"; do
    [ -n "$qt_part" ] || { say "a tool's version is missing from the cache id"; return 1; }
  done
  printf '%s\n' "$options" "$qt_debian" "$@" | sha256sum | cut -c1-8
}

# The first line a tool prints of its version, or nothing if it cannot run.
tool_version() {
  "$@" 2>/dev/null | head -n 1 || true
}

# Takes the cache's lock for the rest of the script, waiting while another
# build holds it. If a finished Qt is there (now, or once the other build
# has made it), prints the prefix and ends the script.
qt_lock() {
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  if ! flock -n 9; then
    say "another build holds $cache; waiting for it"
    flock 9
  fi
  if [ -f "$prefix/.zelvora-complete" ]; then
    echo "$prefix"
    exit 0
  fi
}

# Configures Qt from the source folder SRC with the options and the
# arguments after SRC (the target platform, then "--" and CMake's own),
# unless that was done before, then builds and installs it, marks the
# prefix complete and prints it.
qt_build() {
  src=$1
  shift
  mkdir -p "$cache/build"
  cd "$cache/build"
  if [ ! -f .zelvora-configured ]; then
    say "configuring ($options)"
    # shellcheck disable=SC2086
    "$src/configure" -prefix "$prefix" $options "$@" >configure.log 2>&1 || {
      tail -n 30 configure.log >&2
      say "configure failed (whole log: $cache/build/configure.log)"
      exit 1
    }
    touch .zelvora-configured
  fi
  say "building in $cache/build (resumes where it stopped)"
  cmake --build . --parallel "${JOBS:-$(nproc)}" >&2
  cmake --install . >&2
  touch "$prefix/.zelvora-complete"
  say "Qt is in $prefix"
  echo "$prefix"
}
