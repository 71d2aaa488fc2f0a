# A minimal Debian tree, of release 12 (bookworm) or 13 (trixie), for checks
# that need a clean machine; sourced by tools/fresh-check.sh and
# tools/package-check.sh. Needs root.
#
# debian_suite RELEASE: the suite of a release number (12 bookworm,
# 13 trixie); fails on any other.
# base_tree DIR SUITE: makes DIR once with debootstrap (variant minbase,
# plus make, git and ca-certificates: what a newcomer brings) and leaves it
# alone after that. A tree that was not finished is made again.
# copy_tree BASE DIR: DIR afresh as a copy of BASE, so nothing of an earlier
# run remains, with this machine's name servers and added certificate
# authorities.
# end_processes DIR: ends every process running inside DIR.
# release_tree DIR: ends every process running inside DIR, unmounts what is
# mounted under it and removes it.

debian_suite() {
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    *) return 1 ;;
  esac
}

# The Debian mirror this machine's own apt sources name for one of Debian's
# releases (bookworm or trixie, not their security suites), or nothing, in
# which case debootstrap takes its default. A mirror of one release serves
# the others too.
debian_mirror() {
  {
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) \(bookworm\|trixie\) .*/\2/p' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = "" }
           /(^|\n)Suites:([^\n]*[ \t])?(bookworm|trixie)([ \t\n]|$)/ &&
           match($0, /URIs:[ \t]*[^ \t\n]+/) {
             u = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", u)
             print u; exit }' "$f"
    done
  } | head -n 1
}

base_tree() {
  [ -f "$1/.zelvora-base" ] && return 0
  rm -rf "$1"
  mkdir -p "$(dirname "$1")"
  echo "Making a minimal Debian $2 in $1 (once)..."
  # shellcheck disable=SC2046
  debootstrap --variant=minbase --include=make,git,ca-certificates \
    "$2" "$1" $(debian_mirror) >"$1.log" 2>&1 || {
    tail -n 5 "$1.log" >&2
    echo "debootstrap failed (whole log: $1.log)" >&2
    return 1
  }
  touch "$1/.zelvora-base"
}

copy_tree() {
  release_tree "$2"
  cp -a "$1" "$2"
  cp /etc/resolv.conf "$2/etc/resolv.conf"
  # The certificate authorities this machine's administrator added (a
  # network that inspects TLS has one): the tree reaches the same servers
  # through the same network.
  if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
    cp /usr/local/share/ca-certificates/*.crt "$2/usr/local/share/ca-certificates/"
    chroot "$2" update-ca-certificates >/dev/null 2>&1
  fi
  set -- "$(cd "$2" && pwd -P)"
  mount -t proc proc "$1/proc"
  mount -t tmpfs -o mode=1777 tmpfs "$1/dev/shm"
}

end_processes() {
  root=$(cd "$1" && pwd -P)
  for signal in TERM KILL; do
    for p in /proc/[0-9]*; do
      if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then
        kill -s "$signal" "${p#/proc/}" 2>/dev/null || true
      fi
    done
    sleep 1
  done
}

release_tree() {
  [ -d "$1" ] || return 0
  end_processes "$1"
  root=$(cd "$1" && pwd -P)
  # Innermost first.
  grep -o " $root/[^ ]*" /proc/mounts | sort -r | while read -r m; do
    umount -l "$m" 2>/dev/null || true
  done
  rm -rf "$root"
}
