#!/bin/sh
# Every package of a release, built from a fresh clone of one commit, into
# the working tree's build/dist/ with their checksums:
#   zelvora_<version>_<arch>.deb     the Debian package (make package)
#   Zelvora-<version>-win64.zip      the portable Windows folder (make windows)
#   Zelvora-<version>-setup.exe      the Windows installer (make windows)
#   Zelvora-<version>-web.zip        the page (make web)
#   SHA256SUMS                       sha256sum's lines for the four
# <version> is project(VERSION). Beside the folder, build/dist.commit names
# the commit they were built from.
#
# The packages are a commit's, never the working tree's: the commit is
# cloned afresh into build/dist-clone/ (what the tree has beyond it, changed
# or untracked, stays out, with a warning), and the clone's own
# tools/dist.sh builds it there with --here. The Qt caches of
# ~/.cache/zelvora are shared, so a clone costs only the game's builds.
#
# Nothing about the caller's environment is normalised here: the same commit
# is meant to give the same bytes in any time zone, language and umask, and
# tools/reproducible-check.sh builds under different ones to show that it
# does (CPack would give the Debian package's folders and ar members the
# modes the umask leaves, so `make package` runs it under umask 022). What
# is fixed is the time: SOURCE_DATE_EPOCH is the commit's (unless it is
# set already): the zips' members get it, no owners, 0644 or 0755 and a
# fixed order (strip-nondeterminism); so do the Debian package's members,
# its changelog's entry and its manual page's date. Last,
# tests/release/check_packages.sh reads the version back out of each and
# runs lintian on the Debian package.
#
# Usage: tools/dist.sh [--light] [--commit REV] [--clone DIR] [--out DIR]
#        tools/dist.sh --here [--light]
#   --light: the two zips alone (no Debian package, and the installer is
#     left out), for a quick reproducibility check.
#   --commit: what to build (default HEAD); --clone: where to clone it
#     (default build/dist-clone; emptied first); --out: where the packages
#     go (default build/dist; DIR.commit beside it). Relative paths are the
#     caller's.
#   --here: build the tree this script is in, into its build/dist/, as the
#     clone does; it refuses a tree that has changed or untracked files or
#     a build/ folder already.
set -eu
say() { echo "dist: $*" >&2; }
usage() {
  say "usage: tools/dist.sh [--light] [--commit REV] [--clone DIR] [--out DIR]"
  say "       tools/dist.sh --here [--light]"
  exit 2
}
light="" here=false commit=HEAD clone="" out=""
while [ $# -gt 0 ]; do
  case $1 in
    --light) light=--light ;;
    --here) here=true ;;
    --commit | --clone | --out)
      [ $# -ge 2 ] || usage
      case $1 in
        --commit) commit=$2 ;;
        --clone) clone=$2 ;;
        --out) out=$2 ;;
      esac
      shift
      ;;
    *) usage ;;
  esac
  shift
done
root=$(cd "$(dirname "$0")/.." && pwd)
start=$(date +%s)

# What the tree holds beyond its commit, tracked or not (ignored files, such
# as build/, are not sources).
beyond() { git -C "$1" status --porcelain --untracked-files=all; }

if ! $here; then
  git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
    { say "$root is not a git clone: there is no commit to build"; exit 1; }
  sha=$(git -C "$root" rev-parse --verify --quiet "$commit^{commit}") ||
    { say "no commit $commit here"; exit 1; }
  extra=$(beyond "$root" | wc -l)
  [ "$extra" -eq 0 ] || [ "$commit" != HEAD ] ||
    say "warning: $extra changed or untracked files here are not in these" \
      "packages, which are those of commit $(echo "$sha" | cut -c1-12)" \
      "(git status shows them)"
  mkdir -p "${clone:=$root/build/dist-clone}" "${out:=$root/build/dist}"
  clone=$(cd "$clone" && pwd)
  out=$(cd "$out" && pwd)
  # Both are emptied: refuse folders that hold anything else.
  [ -z "$(ls -A "$clone")" ] || [ -d "$clone/.git" ] ||
    { say "--clone $clone is neither empty nor a clone"; exit 2; }
  [ -z "$(ls -A "$out")" ] || [ -f "$out/SHA256SUMS" ] ||
    { say "--out $out is neither empty nor packages"; exit 2; }
  case $root/ in "$clone"/*) say "--clone $clone holds this tree"; exit 2 ;; esac
  find "$clone" -mindepth 1 -delete
  git clone --quiet --no-hardlinks --no-checkout "$root" "$clone"
  git -C "$clone" cat-file -e "$sha^{commit}" 2>/dev/null ||
    git -C "$clone" fetch --quiet "$root" "$sha"
  git -C "$clone" checkout --quiet --detach "$sha"
  say "building $(echo "$sha" | cut -c1-12) in $clone"
  sh "$clone/tools/dist.sh" --here $light
  rm -rf "$out" "$out.commit"
  mkdir -p "$out"
  cp "$clone/build/dist/"* "$out/"
  echo "$sha" >"$out.commit"
  say "$(cd "$out" && LC_ALL=C ls | tr '\n' ' ')in $out, $(($(date +%s) - start)) s"
  cat "$out/SHA256SUMS"
  exit 0
fi

# --here: this tree, as committed, in build folders of its own.
cd "$root"
if [ -n "$(beyond "$root")" ]; then
  beyond "$root" | head -n 20 >&2
  say "this tree has changed or untracked files (above): a release is built" \
    "from a commit alone; tools/dist.sh without --here builds one in a clean clone"
  exit 1
fi
[ ! -e build ] || {
  say "this tree has a build/ folder already: a release is built in new" \
    "build folders; tools/dist.sh without --here builds one in a clean clone"
  exit 1
}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

if [ -n "$light" ]; then
  make --no-print-directory windows web
else
  make --no-print-directory package windows web
fi
version=$(cat build/windows/version/version)

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"
cp "build/windows/Zelvora-$version-win64.zip" "build/web/Zelvora-$version-web.zip" "$dist/"
if [ -z "$light" ]; then
  cp build/package/zelvora_"$version"_*.deb "build/windows/Zelvora-$version-setup.exe" "$dist/"
fi
strip-nondeterminism --timestamp "$SOURCE_DATE_EPOCH" --type zip "$dist"/*.zip
# The checksums in byte order of the names, whatever the language.
(cd "$dist" && LC_ALL=C ls | xargs sha256sum -- >../SHA256SUMS.new &&
  mv ../SHA256SUMS.new SHA256SUMS)

sh tests/release/check_packages.sh "$dist" "$version"
