#!/bin/sh
# Whether a release can be checked against its source: two fresh clones of
# the commit checked out here, at different paths (the second with spaces
# in it), each `tools/dist.sh` one after the other (so at different times,
# and with another time zone and language around the second), and their
# build/dist/ compared byte for byte. Where a file differs, diffoscope
# shows what differs, into WORK/diffoscope-<file>.txt, and the head of it
# here. Ends with one verdict line; exits non-zero unless every file is
# identical. Uncommitted changes are not in the clones.
#
# Usage: tools/reproducible-check.sh [--light] [WORK]
#   --light: the Windows zip and the web zip alone (tools/dist.sh --light),
#   for CI; WORK defaults to build/reproducible.
set -eu
say() { echo "reproducible-check: $*" >&2; }
light=""
[ "${1:-}" = --light ] && { light=--light; shift; }
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/reproducible}
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  say "warning: the changes not committed here are not checked"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
one=$work/one
two="$work/two, a later clone"
n=0
for clone in "$one" "$two"; do
  n=$((n + 1))
  git clone --quiet --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  say "build $n in $clone (log: $work/build-$n.log)"
  start=$(date +%s)
  if [ $n -eq 1 ]; then
    (cd "$clone" && sh tools/dist.sh $light) >"$work/build-$n.log" 2>&1
  else
    (cd "$clone" && TZ=Asia/Shanghai LANG=zh_CN.UTF-8 sh tools/dist.sh $light) \
      >"$work/build-$n.log" 2>&1
  fi || { tail -n 30 "$work/build-$n.log" >&2; say "FAIL: build $n failed"; exit 1; }
  say "build $n: $(($(date +%s) - start)) s"
done

same="" differ=""
for f in "$one"/build/dist/*; do
  name=$(basename "$f")
  if cmp -s "$f" "$two/build/dist/$name"; then
    same="$same $name"
  else
    differ="$differ $name"
    say "$name differs; diffoscope says:"
    diffoscope --text "$work/diffoscope-$name.txt" "$f" "$two/build/dist/$name" >/dev/null 2>&1 || true
    head -n 60 "$work/diffoscope-$name.txt" >&2
  fi
done
for f in "$two"/build/dist/*; do
  [ -e "$one/build/dist/$(basename "$f")" ] || differ="$differ $(basename "$f")(only in build 2)"
done

if [ -z "$differ" ] && [ -n "$same" ]; then
  echo "reproducible-check: PASS: identical in both clones:$same (commit $(echo "$commit" | cut -c1-12))"
else
  echo "reproducible-check: FAIL: differ:$differ; identical:${same:- none}"
  exit 1
fi
