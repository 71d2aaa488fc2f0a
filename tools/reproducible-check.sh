#!/bin/sh
# Whether a release can be rebuilt to the same bytes by someone else: the
# commit checked out here built twice by tools/dist.sh, each in a fresh
# clone, one after the other, under environments that differ in everything
# the packages must not depend on:
#
#                 build 1                 build 2
#   clone's path  WORK/one                WORK/two, a later clone
#   umask         002                     077
#   time zone     UTC-11                  UTC+13:45 (a day ahead of build 1)
#   language      C (ASCII)               Turkish, tr_TR.UTF-8 (decimal
#                                         comma, dotless i, its own collation
#                                         and messages), made into WORK/locale
#   time          one build's length apart
#
# Each variation is checked to be in force before the builds start, so that
# the check cannot pass by not trying. Then the two builds' packages are
# compared byte for byte, and, when the working tree's build/dist/ holds a
# release of the same commit (make dist, under the caller's own
# environment), each of its SHA256SUMS lines too. Where a file differs,
# diffoscope shows what differs, into WORK/diffoscope-<file>.txt, and the
# head of it here. Ends with one verdict line; exits non-zero unless every
# file is identical. Uncommitted changes are not in the clones.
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
short=$(echo "$commit" | cut -c1-12)
[ -z "$(git -C "$root" status --porcelain --untracked-files=all)" ] ||
  say "warning: the changes not committed here are not checked, only $short"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
log() { echo "$work/build-$1.log"; }

# The second build's language, made here rather than installed on the
# machine (localedef from Debian's locales sources).
mkdir -p "$work/locale"
localedef -i tr_TR -f UTF-8 "$work/locale/tr_TR.UTF-8" >"$work/localedef.log" 2>&1 ||
  { cat "$work/localedef.log" >&2; say "FAIL: cannot make the tr_TR.UTF-8 locale"; exit 1; }

# Runs "$@" in build N's environment.
in_env() {
  n=$1
  shift
  if [ "$n" -eq 1 ]; then
    (umask 002 && exec env -u SOURCE_DATE_EPOCH -u LOCPATH -u LANGUAGE \
      TZ='<-11>11' LC_ALL=C LANG=C "$@")
  else
    (umask 077 && exec env -u SOURCE_DATE_EPOCH TZ='<+1345>-13:45' \
      LOCPATH="$work/locale" LC_ALL=tr_TR.UTF-8 LANG=tr_TR.UTF-8 LANGUAGE=tr "$@")
  fi
}
# What each environment is: umask, UTC offset, decimal point, charset.
expect_1="0002 -1100 . ANSI_X3.4-1968"
expect_2="0077 +1345 , UTF-8"
for n in 1 2; do
  # shellcheck disable=SC2016
  got=$(in_env $n sh -c 'echo $(umask) $(date +%z) $(locale decimal_point) $(locale charmap)' 2>/dev/null)
  eval "want=\$expect_$n"
  [ "$got" = "$want" ] ||
    { say "FAIL: build $n's environment is '$got', not '$want'"; exit 1; }
done

one=$work/one
two="$work/two, a later clone"
begin=$(date +%s)
for n in 1 2; do
  if [ $n -eq 1 ]; then clone=$one; else clone=$two; fi
  say "build $n in $clone, $(in_env $n sh -c 'echo umask $(umask), $(date "+%F %R %z")') (log: $(log $n))"
  start=$(date +%s)
  in_env $n sh "$root/tools/dist.sh" $light --commit "$commit" --clone "$clone" \
    --out "$work/dist-$n" >"$(log $n)" 2>&1 ||
    { tail -n 30 "$(log $n)" >&2; say "FAIL: build $n failed"; exit 1; }
  say "build $n: $(($(date +%s) - start)) s"
done

# A file that differs: what diffoscope makes of the two, into a report
# and the head of it here.
show() {
  report=$work/diffoscope-$(echo "$1" | tr -c 'A-Za-z0-9._\n-' _).txt
  diffoscope --text "$report" "$2" "$3" >/dev/null 2>&1 || true
  if [ -s "$report" ]; then
    say "$1 differs; diffoscope says:"
    head -n 60 "$report" >&2
  else
    say "$1 differs, though diffoscope finds no difference"
  fi
}
same="" differ=""
for f in "$work/dist-1"/*; do
  name=$(basename "$f")
  if [ ! -e "$work/dist-2/$name" ]; then
    differ="$differ $name(only in build 1)"
  elif cmp -s "$f" "$work/dist-2/$name"; then
    same="$same $name"
  else
    differ="$differ $name"
    show "$name" "$f" "$work/dist-2/$name"
  fi
done
for f in "$work/dist-2"/*; do
  [ -e "$work/dist-1/$(basename "$f")" ] || differ="$differ $(basename "$f")(only in build 2)"
done

# The release already made here, line by line, if it is of this commit.
dist=$root/build/dist
matches="" stale=""
if [ -f "$dist/SHA256SUMS" ]; then
  was=$(cat "$dist.commit" 2>/dev/null || true)
  if [ -z "$was" ]; then
    say "build/dist names no commit (no build/dist.commit): not compared"
  elif [ "$was" != "$commit" ]; then
    say "build/dist is of commit $(echo "$was" | cut -c1-12), not $short: not compared"
  else
    while read -r sum name; do
      if [ ! -e "$work/dist-1/$name" ]; then
        say "build/dist's $name: not built here"
      elif [ "$(sha256sum <"$work/dist-1/$name" | cut -d' ' -f1)" = "$sum" ]; then
        matches="$matches $name"
      else
        stale="$stale $name"
        if cmp -s "$dist/$name" "$work/dist-1/$name"; then
          say "build/dist's SHA256SUMS is wrong for $name, though the file there is the one built here"
        elif [ -f "$dist/$name" ]; then
          show "build/dist's $name" "$dist/$name" "$work/dist-1/$name"
        else
          say "build/dist's SHA256SUMS has another sum for $name, which is not there"
        fi
      fi
    done <"$dist/SHA256SUMS"
    [ -n "$matches$stale" ] || stale=" (SHA256SUMS lists nothing built here)"
  fi
fi

took="$(($(date +%s) - begin)) s"
if [ -z "$differ$stale" ] && [ -n "$same" ]; then
  echo "reproducible-check: PASS: identical in both clones:$same${matches:+; build/dist/SHA256SUMS agrees on:$matches} (commit $short, $took)"
else
  echo "reproducible-check: FAIL:${differ:+ the clones differ in:$differ;}${stale:+ build/dist/SHA256SUMS differs for:$stale;} identical in both clones:${same:- none} (commit $short, $took)"
  exit 1
fi
