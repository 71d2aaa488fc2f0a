#!/bin/sh
# tools/dist.sh and tools/reproducible-check.sh on a stand-in project: a git
# repository holding the two scripts and a Makefile whose packages are
# zips and files made in seconds from the clone's own files, in the ways
# the real rules make theirs. Each case breaks one thing the scripts guard
# and expects them to notice:
#   - make dist builds the commit alone: an untracked file that the build's
#     glob would take, and a change not committed, stay out of the packages;
#     --here refuses such a tree, and one with a build/ folder;
#   - reproducible-check passes on the project as it is, and fails, naming
#     the packages, when the build takes in the time zone, the local date,
#     the umask, the language's collation, messages or decimal point, or
#     the clone's path;
#   - a build/dist of the same commit fails the check when a line of its
#     SHA256SUMS or one of its packages is not what the commit builds to;
#     one of another commit is not compared.
# Usage: test_dist_scripts.sh <source dir>
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.com
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.com
unset SOURCE_DATE_EPOCH
# diffoscope's reports are not under test, and take seconds each.
mkdir "$work/bin"
printf '#!/bin/sh\necho "diffoscope: $*" >"$2"\n' >"$work/bin/diffoscope"
chmod +x "$work/bin/diffoscope"
PATH=$work/bin:$PATH

repo=$work/project
mkdir -p "$repo/tools" "$repo/tests/release" "$repo/page"
cp "$src/tools/dist.sh" "$src/tools/reproducible-check.sh" "$repo/tools/"
cat >"$repo/tests/release/check_packages.sh" <<'EOF'
(cd "$1" && sha256sum --quiet --strict -c SHA256SUMS)
EOF
echo '<p>page</p>' >"$repo/page/index.html"
echo 'program' >"$repo/page/zelvora.exe"
chmod +x "$repo/page/zelvora.exe"
printf '/build/\n' >"$repo/.gitignore"
: >"$repo/leak.sh"
# The Windows folder takes the page's files by a glob, as the web build
# takes its sources; leak.sh is what a case makes the build take in.
cat >"$repo/Makefile" <<'EOF'
V = 2.4
W = build/windows
package:
	mkdir -p build/package
	{ cat page/index.html; sh leak.sh; } >build/package/zelvora_$(V)_amd64.deb
windows:
	mkdir -p $(W)/version $(W)/Zelvora-$(V)
	echo $(V) >$(W)/version/version
	cp page/* $(W)/Zelvora-$(V)/
	sh leak.sh >$(W)/Zelvora-$(V)/leak.txt
	cd $(W) && cmake -E tar cf Zelvora-$(V)-win64.zip --format=zip -- Zelvora-$(V)
	cp page/zelvora.exe $(W)/Zelvora-$(V)-setup.exe
web:
	mkdir -p build/web/zelvora
	cp page/index.html build/web/zelvora/
	cd build/web && cmake -E tar cf Zelvora-$(V)-web.zip --format=zip -- zelvora
EOF
git init -q "$repo"
git -C "$repo" add -A
git -C "$repo" commit -q -m project
cd "$repo"

# make dist: the commit, never the tree.
echo 'not committed' >page/untracked.txt
echo 'changed' >>page/index.html
sh tools/dist.sh >"$work/dist.log" 2>&1 || { cat "$work/dist.log"; fail "dist"; }
grep -q "warning: 2 changed or untracked files" "$work/dist.log" || fail "dist gave no warning of the tree's changes"
[ "$(cat build/dist.commit)" = "$(git rev-parse HEAD)" ] || fail "build/dist.commit is not HEAD"
unzip -l build/dist/Zelvora-2.4-win64.zip | grep -q untracked && fail "an untracked file is in the Windows zip"
unzip -p build/dist/Zelvora-2.4-web.zip | grep -q changed && fail "a change not committed is in the web zip"
[ "$(cut -d' ' -f3 build/dist/SHA256SUMS | tr '\n' ' ')" = \
  "Zelvora-2.4-setup.exe Zelvora-2.4-web.zip Zelvora-2.4-win64.zip zelvora_2.4_amd64.deb " ] ||
  fail "SHA256SUMS is not in byte order: $(cut -d' ' -f3 build/dist/SHA256SUMS)"
sh tools/dist.sh --here >/dev/null 2>&1 && fail "--here built a tree with changes"
git checkout -q page/index.html
rm page/untracked.txt
sh tools/dist.sh --here >/dev/null 2>&1 && fail "--here built in a tree with a build/ folder"

# reproducible-check: "leak" is what the build takes in; "" takes nothing.
# Sets verdict (pass or fail) and line (its verdict line).
check() {
  sh tools/reproducible-check.sh "$work/check" >"$work/check.log" 2>&1 && verdict=pass || verdict=fail
  line=$(tail -n 1 "$work/check.log")
}
while IFS='|' read -r what leak; do
  printf '%s\n' "$leak" >leak.sh
  git commit -q -a --allow-empty -m "$what"
  check
  if [ -z "$leak" ]; then
    [ $verdict = pass ] || { cat "$work/check.log"; fail "$what: $line"; }
  else
    [ $verdict = fail ] || fail "$what: the check passed: $line"
    echo "$line" | grep -q "differ in: SHA256SUMS Zelvora-2.4-win64.zip zelvora_2.4_amd64.deb;" ||
      fail "$what: $line"
  fi
  echo "ok: $what"
done <<'EOF'
the project as it is|
the time zone|date -d @0 +%H%M
the local date|date +%F
the umask|umask
the language's collation|printf 'B\na\n' | sort
the language's messages|locale yesexpr
the language's decimal point|locale decimal_point
the clone's path|pwd
EOF

# build/dist beside the check.
: >leak.sh
git commit -q -a -m 'nothing taken in'
sh tools/dist.sh >/dev/null 2>&1
check
[ $verdict = pass ] && echo "$line" | grep -q "SHA256SUMS agrees on: Zelvora-2.4-setup.exe" ||
  fail "build/dist of the same commit: $line"
cp build/dist/SHA256SUMS "$work/sums"
awk '/web.zip/ { $0 = (substr($0, 1, 1) == "0" ? "1" : "0") substr($0, 2) } 1' \
  "$work/sums" >build/dist/SHA256SUMS
check
[ $verdict = fail ] && echo "$line" | grep -q "SHA256SUMS differs for: Zelvora-2.4-web.zip;" ||
  fail "a wrong line in build/dist/SHA256SUMS: $line"
echo "ok: a wrong line in build/dist/SHA256SUMS"
cp "$work/sums" build/dist/SHA256SUMS
echo extra >>build/dist/zelvora_2.4_amd64.deb
(cd build/dist && sha256sum -- Zelvora-* zelvora_* >../sums && mv ../sums SHA256SUMS)
check
[ $verdict = fail ] && echo "$line" | grep -q "SHA256SUMS differs for: zelvora_2.4_amd64.deb;" ||
  fail "another package in build/dist: $line"
echo "ok: another package in build/dist"
git commit -q --allow-empty -m 'a later commit'
check
[ $verdict = pass ] && grep -q "build/dist is of commit .*: not compared" "$work/check.log" ||
  fail "build/dist of another commit: $line"
echo "ok: build/dist of another commit is not compared"
echo "test_dist_scripts: every case as expected"
