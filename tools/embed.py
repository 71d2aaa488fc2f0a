#!/usr/bin/env python3
"""The program's resources as a C++ source of byte arrays.

Writes OUT, a C++ file that defines kResources (platform/Resources.h): for
each KIND NAME FILE triple, in the order given, the bytes of FILE as a
constant array, found by FindResource(KIND, NAME). The build runs it
(resources/CMakeLists.txt) and compiles OUT into every program, on every
system, so that the program carries its files with no toolkit's help. The
output depends on the bytes alone, not on where the files lie.

Usage: embed.py OUT [KIND NAME FILE]...
Exits 1 on a file that cannot be read or is empty, or a kind and name
given twice.
"""
import sys


def cpp_string(text):
    if not all(c.isalnum() or c in "-_." for c in text):
        raise ValueError("a kind or name of letters, digits, '-', '_' and '.' only: %r" % text)
    return '"%s"' % text


def main(argv):
    if len(argv) < 1 or len(argv) % 3 != 1:
        print("usage: embed.py OUT [KIND NAME FILE]...", file=sys.stderr)
        return 2
    out, triples = argv[0], argv[1:]
    entries, seen = [], set()
    for i in range(0, len(triples), 3):
        kind, name, path = triples[i:i + 3]
        if (kind, name) in seen:
            print("embed: %s %s given twice" % (kind, name), file=sys.stderr)
            return 1
        seen.add((kind, name))
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            print("embed: %s" % e, file=sys.stderr)
            return 1
        if not data:
            print("embed: %s is empty" % path, file=sys.stderr)
            return 1
        entries.append((cpp_string(kind), cpp_string(name), data))

    lines = ["// Made by tools/embed.py, by the build: do not edit.",
             '#include "platform/Resources.h"', "", "namespace {", ""]
    for n, (kind, name, data) in enumerate(entries):
        lines.append("// %s %s: %d bytes" % (kind.strip('"'), name.strip('"'), len(data)))
        lines.append("constexpr unsigned char r%d[] = {" % n)
        for at in range(0, len(data), 16):
            lines.append("    " + ",".join("%d" % b for b in data[at:at + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("constexpr TResource table[] = {")
    for n, (kind, name, _) in enumerate(entries):
        lines.append("    {%s, %s, r%d}," % (kind, name, n))
    if not entries:
        lines.append("    {},")
    lines += ["};", "", "}  // namespace", ""]
    lines.append("extern const std::span<const TResource> kResources(table, %d);"
                 % len(entries))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
