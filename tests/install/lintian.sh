#!/bin/sh
# Debian's own checker, lintian, on a built package: any error or warning it
# reports fails, and so does any informational tag but those named on the
# command line (each one's reason is in docs/linux.md, under lintian).
# Pedantic tags are shown too, and fail like the rest.
# Usage: lintian.sh <package.deb> [allowed informational tag]...
set -eu
deb=$1
shift
command -v lintian >/dev/null 2>&1 ||
  { echo "lintian.sh: lintian is not installed (tools/deps.sh test installs it)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out" "$out.err"' EXIT
# With --fail-on none, lintian fails only when it could not check the
# package (its message is then shown); the tags it printed are judged
# below, whatever their level.
lintian --display-info --pedantic --tag-display-limit 0 --fail-on none \
  "$deb" >"$out" 2>"$out.err" || {
  cat "$out" "$out.err" >&2
  echo "lintian.sh: lintian could not check $deb" >&2
  exit 1
}
bad=""
while IFS= read -r line; do
  case $line in
    [EWIPX]:\ *) ;;
    *) continue ;;
  esac
  # "I: zelvora: tag-name [details]"
  tag=$(echo "$line" | cut -d' ' -f3)
  allowed=false
  case $line in
    I:*)
      for a in "$@"; do [ "$tag" = "$a" ] && allowed=true; done
      ;;
  esac
  if $allowed; then
    echo "lintian: allowed: $line"
  else
    bad="$bad
$line"
  fi
done <"$out"
if [ -n "$bad" ]; then
  echo "lintian.sh: FAIL: lintian reports on $(basename "$deb"):$bad" >&2
  exit 1
fi
echo "lintian: $(basename "$deb"): no error, no warning, no other tag"
