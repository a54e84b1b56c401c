#!/usr/bin/env python3
"""Writes the package's copyright file: the project's own text with the
licences of the works compiled into the program taken, word for word, from
the packages those works come from (so the file cannot drift from them).

usage: copyright.py TEMPLATE OUT   (paths in the template are relative to the
current folder or absolute)

Template lines:
  # ...                                   a note for the template's reader, left out
  @include-file PATH                      the file as it is
  @include-dep5-license NAME COPYRIGHT    the stand-alone "License: NAME"
                                          paragraph of a Debian copyright file
"""
import sys


def dep5_license(name, path):
    """Text of the stand-alone License paragraph `name` (one with no Files
    field), its continuation lines unfolded."""
    with open(path, encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    for p in paragraphs:
        lines = p.strip("\n").split("\n")
        if lines[0].strip() == "License: " + name and not any(l.startswith("Files:") for l in lines):
            body = [l[1:] for l in lines[1:] if l.startswith(" ")]
            if body:
                return "\n".join("" if l == "." else l for l in body) + "\n"
    raise SystemExit("copyright.py: no stand-alone License: %s paragraph in %s" % (name, path))


def main(template, out):
    parts = []
    with open(template, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if line.startswith("#"):
                continue
            if words[:1] == ["@include-file"] and len(words) == 2:
                with open(words[1], encoding="utf-8") as g:
                    parts.append(g.read().rstrip("\n") + "\n")
            elif words[:1] == ["@include-dep5-license"] and len(words) == 3:
                parts.append(dep5_license(words[1], words[2]))
            elif line.startswith("@"):
                raise SystemExit("copyright.py: unknown line: " + line.strip())
            else:
                parts.append(line)
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
