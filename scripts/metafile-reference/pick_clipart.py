#!/usr/bin/env python3
"""Picks varied drawings from Debian's openclipart-svg package for the metafile corpus and
prints their paths (relative to the package's svg folder), one a line: some with text, clip
paths, linear and radial gradients, transparency, embedded bitmaps, patterns, wide and thin
strokes, small and large. The pick is seeded, so it is the same on every machine with the
same package; clipart.txt keeps the list the corpus was made from.

Usage: pick_clipart.py [ROOT] > clipart.txt
"""
import os
import hashlib
import random
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/openclipart/svg"
LARGEST = 400_000  # bytes of SVG: larger ones export to metafiles past a megabyte

TRAITS = [  # (name, how many, test on the SVG's text and size)
    ("text", 8, lambda t, s: re.search(r"<text[^>]*>\s*(<tspan[^>]*>)?\s*\w", t) is not None),
    ("clip path", 6, lambda t, s: "clip-path=" in t),
    ("linear gradient", 8, lambda t, s: "linearGradient" in t and "radialGradient" not in t),
    ("radial gradient", 7, lambda t, s: "radialGradient" in t),
    ("transparency", 6, lambda t, s: re.search(r"(fill-)?opacity[:=]\"?0?\.[0-9]", t) is not None),
    ("bitmap", 4, lambda t, s: "<image" in t),
    ("pattern", 3, lambda t, s: "<pattern" in t),
    ("wide strokes", 6, lambda t, s: re.search(r"stroke-width:\s*([2-9]\d|\d{3})", t) is not None),
    ("hairlines", 4, lambda t, s: re.search(r"stroke-width:\s*0?\.[0-4]", t) is not None),
    ("small", 4, lambda t, s: s < 3000),
    ("large", 4, lambda t, s: s > 150_000),
]


def main():
    files = []
    for folder, _, names in os.walk(ROOT):
        for name in names:
            if name.endswith(".svg"):
                path = os.path.join(folder, name)
                size = os.path.getsize(path)
                if size <= LARGEST:
                    files.append((os.path.relpath(path, ROOT), size))
    files.sort()
    rng = random.Random(20261212)
    rng.shuffle(files)
    picked, folders_used, contents = [], set(), set()
    for trait, count, test in TRAITS:
        found = 0
        for relative, size in files:
            if found == count:
                break
            if os.path.basename(relative) in {os.path.basename(p) for p in picked}:
                continue  # the corpus names its files by the drawing's file name
            with open(os.path.join(ROOT, relative), errors="ignore") as f:
                text = f.read()
            folder = relative.split("/")[0]
            # Spread over the package's folders: a second one from a folder only when needed.
            if folder in folders_used and len(folders_used) < 30 and rng.random() < 0.7:
                continue
            # The same drawing sits in more than one folder, with other metadata: its paths tell.
            digest = hashlib.sha1("".join(re.findall(r'\sd="([^"]*)"', text)).encode()).hexdigest()
            if test(text, size) and digest not in contents:
                picked.append(relative)
                contents.add(digest)
                folders_used.add(folder)
                found += 1
        print("# %s: %d" % (trait, found), file=sys.stderr)
    for relative in picked:
        print(relative)


if __name__ == "__main__":
    main()
