#!/bin/sh
# tools/docs-check.py on a small tree (tests/docs/tree): it passes the tree
# as it is, and reports each fault of the table below, added alone to a
# copy of the tree, with its page and line, and nothing else.
# Usage: test_docs_check.sh <source tree>
set -eu
src=$1
check=$src/tools/docs-check.py
tree=$src/tests/docs/tree
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

out=$(python3 "$check" "$tree" 2>&1) || {
  printf '%s\n' "$out"
  echo "FAIL: the clean tree does not pass"
  failed=1
}

# page | line of the fault within the added text | text added at the end
# of the page (\n for a line break) | what the checker must say.
while IFS='|' read -r page at added want; do
  rm -rf "$work/tree"
  cp -R "$tree" "$work/tree"
  line=$(($(wc -l <"$work/tree/$page") + at))
  printf '%b\n' "$added" >>"$work/tree/$page"
  if out=$(python3 "$check" "$work/tree" 2>&1); then
    echo "FAIL: passed with: $added"
    failed=1
  elif [ "$(printf '%s\n' "$out" | head -n 1)" != "$page:$line: $want" ] ||
       [ "$(printf '%s\n' "$out" | sed -n '2,$p')" != \
         "docs-check: 1 fault in README.md and docs/*.md" ]; then
    printf 'FAIL: for: %s\nwanted: %s:%s: %s\ngot:\n%s\n' \
      "$added" "$page" "$line" "$want" "$out"
    failed=1
  fi
done <<'CASES'
README.md|1|See [the guide](docs/gone.md).|link docs/gone.md: no such file
README.md|1|![a picture](docs/missing.png)|link docs/missing.png: no such file
README.md|2|[the\nguide](docs/guid.md)|link docs/guid.md: no such file
README.md|2|\n[ref]: tools/gone.sh|link tools/gone.sh: no such file
docs/guide.md|1|Up to [the README](README.md).|link README.md: no such file
README.md|1|[where](docs/guide.md#where-things-go)|link docs/guide.md#where-things-go: no heading #where-things-go in docs/guide.md
README.md|1|[play](#游戏-game)|link #游戏-game: no heading #游戏-game in README.md
README.md|1|[play](#游戏-game-and-run)|link #游戏-game-and-run: no heading #游戏-game-and-run in README.md
docs/guide.md|1|[keys](../README.md#keys-2)|link ../README.md#keys-2: no heading #keys-2 in README.md
README.md|1|## [Keys](#keys-3)|link #keys-3: no heading #keys-3 in README.md
README.md|1|Then `make package` it.|make package: no such target in the Makefile
README.md|1|Or `xvfb-run -a make run && make deps-windows`.|make deps-windows: no such target in the Makefile
README.md|2|```sh\nmake -j2 LIGHT=1 run bench # make test\n```|make bench: no such target in the Makefile
README.md|3|And:\n\n    make soak|make soak: no such target in the Makefile
README.md|1|Run `make\nfresh-check` (a span over two lines).|make fresh-check: no such target in the Makefile
docs/guide.md|1|The old script: `tools/runs.sh`.|path tools/runs.sh: not in the tree
README.md|1|Run `sh tools/run.sh --from docs/old.md`.|path docs/old.md: not in the tree
CASES

[ "$failed" = 0 ] && echo "docs check: every fault reported, the clean tree passed"
exit "$failed"
