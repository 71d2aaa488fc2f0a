#!/usr/bin/env python3
"""Checks README.md and every docs/*.md against the tree they describe.

Usage: tools/docs-check.py [ROOT]   (ROOT defaults to the tree holding this
script). Prints one line per fault, FILE:LINE: what, and a summary line;
exits 1 when there is a fault, 0 otherwise.

The rules:

- Links and images. Every inline link or image, [text](target) or
  ![alt](target), and every reference definition, [name]: target, outside
  code. A target with a scheme (https:, mailto:) is not checked. Any other
  target names a file or folder relative to the page that links to it, and
  it must exist. A fragment (#anchor), alone or after a .md file, must be
  one of that page's heading anchors.
- Heading anchors are made as GitHub makes them, from ATX headings (# …):
  the heading's text (code spans without their backticks, links by their
  text, emphasis markers dropped), lower-cased; every character that is not
  a letter, a mark, a digit, a connector (_), a space or a hyphen removed;
  each space made a hyphen. A second heading of the same anchor gets -1,
  a third -2, and so on. Chinese letters are letters: "## 菜单 (Menus)"
  is #菜单-menus.
- make targets. In code (code spans, fenced and indented code blocks), each
  word after a `make` that is neither an option (-j2) nor an assignment
  (LIGHT=1) is a target, up to the end of the command, and must be a target
  of ROOT/Makefile: a rule's own target, variables in the rule's targets
  expanded ($(DEPS)), pattern rules aside. In fenced and indented blocks a
  # starts a comment. A block indented by four spaces is code outside a
  list; inside one it is the item's prose.
- Paths. Each word of a code span that holds a slash and whose first part
  is an entry at the top of ROOT (tools/deps.sh, docs/, .ci/run,
  platform/web/FormModal.cpp) names something of the tree, and it must
  exist as written, from ROOT. build/ is not the tree's (the build makes
  it), and words holding < > * ? { } $ = or an ellipsis are templates or
  globs. Anything else is not a path of the tree and is not checked: an
  installed path (/usr/games/zelvora), one in the home folder (~/.cache),
  a MIME type (application/wasm), a path inside a package
  (platforms/qwindows.dll), a bare file name (page.js, which may be Qt's
  or a built page's).
"""

import os
import re
import sys
import unicodedata
import urllib.parse

NOT_THE_TREE = {".git", "build", "node_modules"}
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


# ---------------------------------------------------------------------------
# A page split into code and prose, with line numbers.

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
LIST_ITEM = re.compile(r"^ {0,3}([-+*]|\d+[.)])\s")


class Page:
    """A markdown page: its code lines, its prose paragraphs and headings."""

    def __init__(self, path, text):
        self.path = path
        self.code = []       # (line number, text) of fenced and indented code
        self.prose = []      # (first line number, text) of each paragraph
        self.headings = []   # (line number, heading text)
        lines = text.split("\n")
        fence = None
        paragraph, start = [], 0
        in_list = False
        previous_blank = True
        previous_indented_code = False

        def close():
            nonlocal paragraph
            if paragraph:
                self.prose.append((start, "\n".join(paragraph)))
            paragraph = []

        for number, line in enumerate(lines, 1):
            if fence:
                if re.match(r"^ {0,3}" + re.escape(fence[0]) + "{%d,}\\s*$"
                            % len(fence), line):
                    fence = None
                else:
                    self.code.append((number, line))
                continue
            opening = FENCE.match(line)
            if opening:
                close()
                fence = opening.group(1)
                previous_blank = False
                continue
            if not line.strip():
                close()
                previous_blank = True
                previous_indented_code = False
                continue
            indented = line.startswith("    ") or line.startswith("\t")
            if indented and not in_list and (previous_blank or
                                             previous_indented_code):
                close()
                self.code.append((number, line))
                previous_indented_code = True
                previous_blank = False
                continue
            previous_indented_code = False
            if LIST_ITEM.match(line):
                in_list = True
            elif previous_blank and not line.startswith(" "):
                in_list = False
            previous_blank = False
            heading = re.match(r"^ {0,3}(#{1,6})(?:\s+(.*?))?(?:\s+#+)?\s*$",
                               line)
            if heading:
                close()
                self.headings.append((number, heading.group(2) or ""))
                continue
            if not paragraph:
                start = number
            paragraph.append(line)
        close()

    def code_spans(self):
        """Each code span of the prose: (line number, its text)."""
        for start, text in self.prose:
            for match in CODE_SPAN.finditer(text):
                yield (start + text.count("\n", 0, match.start()),
                       match.group(2).replace("\n", " ").strip())


CODE_SPAN = re.compile(r"(?<!`)(`+)(?!`)(.+?)(?<!`)\1(?!`)", re.S)


def without_code_spans(text):
    """The text with each code span blanked out, its line breaks kept."""
    return CODE_SPAN.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


# ---------------------------------------------------------------------------
# Heading anchors.

def heading_text(heading):
    """What a heading shows: code spans' text as it is; around them, links
    by their text and no emphasis markers."""
    parts = []
    for index, part in enumerate(CODE_SPAN.split(heading)):
        kind = index % 3  # CODE_SPAN has two groups: the ticks, the code
        if kind == 2:
            parts.append(part)
        elif kind == 0:
            part = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", part)
            part = re.sub(r"\*+|(?<!\w)_+|_+(?!\w)", "", part)
            parts.append(part)
    return "".join(parts).strip()


def slug(heading):
    kept = []
    for char in heading_text(heading).lower():
        category = unicodedata.category(char)
        if char in " -" or category[0] in "LMN" or category == "Pc":
            kept.append(char)
    return "".join(kept).replace(" ", "-")


def anchors(page):
    seen = {}
    result = set()
    for _, heading in page.headings:
        base = slug(heading)
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else "%s-%d" % (base, count))
    return result


# ---------------------------------------------------------------------------
# The Makefile's targets.

def make_targets(makefile):
    with open(makefile, encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    variables = {}
    targets = set()

    def expand(words, depth=0):
        out = []
        for word in words.split():
            ref = re.fullmatch(r"\$[({]([A-Za-z_][A-Za-z0-9_]*)[)}]", word)
            if ref and depth < 10:
                out.extend(expand(variables.get(ref.group(1), ""), depth + 1))
            else:
                out.append(word)
        return out

    for line in text.split("\n"):
        if line.startswith("\t") or line.lstrip().startswith("#"):
            continue
        assignment = re.match(
            r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*([?:+]?=)\s*(.*)$", line)
        if assignment:
            name, operator, value = assignment.groups()
            if operator == "+=":
                value = variables.get(name, "") + " " + value
            if operator != "?=" or name not in variables:
                variables[name] = value
            continue
        rule = re.match(r"^([^\s:=#][^:=#]*?)\s*::?(?!=)", line)
        if rule:
            for target in expand(rule.group(1)):
                if not target.startswith(".") and "%" not in target:
                    targets.add(target)
    return targets


MAKE_CALL = re.compile(r"(?<![\w./$-])make(?=\s)")
TARGET = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.+-]*$")


def named_targets(command):
    """The targets a command line names after each `make` in it."""
    for part in re.split(r"&&|\|\||[;|()]", command):
        match = MAKE_CALL.search(part)
        if not match:
            continue
        for word in part[match.end():].split():
            if word.startswith("-") or "=" in word:
                continue
            if not TARGET.match(word):
                break
            yield word


# ---------------------------------------------------------------------------
# The checks.

class Checker:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.faults = []
        self.pages = {}
        self.targets = make_targets(os.path.join(self.root, "Makefile"))
        self.top = set(os.listdir(self.root)) - NOT_THE_TREE

    def page(self, path):
        path = os.path.normpath(path)
        if path not in self.pages:
            with open(path, encoding="utf-8") as f:
                self.pages[path] = Page(path, f.read())
        return self.pages[path]

    def fault(self, page, line, what):
        name = os.path.relpath(page.path, self.root)
        self.faults.append("%s:%d: %s" % (name, line, what))

    def check(self, path):
        page = self.page(path)
        self.check_links(page)
        for line, span in page.code_spans():
            self.check_code(page, line, span)
            self.check_paths(page, line, span)
        for line, text in page.code:
            self.check_code(page, line, re.sub(r"(^|\s)#.*$", "", text))

    def check_links(self, page):
        for start, text in page.prose + page.headings:
            text = without_code_spans(text)
            found = [(m.start(), m.group(1)) for m in re.finditer(
                r"\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)", text)]
            found += [(m.start(), m.group(1)) for m in re.finditer(
                r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)", text, re.M)]
            for offset, target in found:
                line = start + text.count("\n", 0, offset)
                self.check_link(page, line, target)

    def check_link(self, page, line, target):
        if not target or SCHEME.match(target):
            return
        path, _, fragment = target.partition("#")
        path = urllib.parse.unquote(path)
        if path:
            resolved = os.path.normpath(
                os.path.join(os.path.dirname(page.path), path))
            if not os.path.exists(resolved):
                self.fault(page, line, "link %s: no such file" % target)
                return
        else:
            resolved = page.path
        if fragment and resolved.endswith(".md") and os.path.isfile(resolved):
            fragment = urllib.parse.unquote(fragment)
            if fragment not in anchors(self.page(resolved)):
                self.fault(page, line, "link %s: no heading #%s in %s" % (
                    target, fragment, os.path.relpath(resolved, self.root)))

    def check_code(self, page, line, command):
        for target in named_targets(command):
            if target not in self.targets:
                self.fault(page, line,
                           "make %s: no such target in the Makefile" % target)

    def check_paths(self, page, line, span):
        for word in span.split():
            word = word.rstrip(",;")
            if re.search(r"[<>*?{}$=…]|\.\.\.", word):
                continue
            if "/" not in word or word.split("/")[0] not in self.top:
                continue
            if not os.path.exists(os.path.join(self.root, word)):
                self.fault(page, line, "path %s: not in the tree" % word)


def main(argv):
    root = argv[1] if len(argv) > 1 else \
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    checker = Checker(root)
    docs = os.path.join(checker.root, "docs")
    pages = [os.path.join(checker.root, "README.md")]
    if os.path.isdir(docs):
        pages += sorted(os.path.join(docs, name) for name in os.listdir(docs)
                        if name.endswith(".md"))
    for path in pages:
        checker.check(path)
    for fault in checker.faults:
        print(fault)
    if checker.faults:
        count = len(checker.faults)
        print("docs-check: %d fault%s in README.md and docs/*.md"
              % (count, "" if count == 1 else "s"))
        return 1
    print("docs-check: links, anchors, make targets and paths hold in "
          "README.md and docs/*.md (%d pages)" % len(pages))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
