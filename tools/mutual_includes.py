#!/usr/bin/env python3
"""Counts the feature pairs that include each other both ways.

Usage: tools/mutual_includes.py SOURCE_FOLDER [--max N]

A feature is a folder under SOURCE_FOLDER/features. Feature A includes
feature B when a source or header of A has an #include "features/B/...".
A pair counts once when A includes B and B includes A. Prints each pair with
one include of either side, then the count; with --max, exits 1 when the
count is above N.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"features/([^/"]+)/', re.MULTILINE)


def feature_includes(features_root):
    """{feature: {included feature: first file that includes it}}."""
    edges = {}
    for feature in sorted(os.listdir(features_root)):
        folder = os.path.join(features_root, feature)
        if not os.path.isdir(folder):
            continue
        found = edges.setdefault(feature, {})
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for other in INCLUDE.findall(source.read()):
                        if other != feature:
                            found.setdefault(other, os.path.relpath(path, features_root))
    return edges


def mutual_pairs(edges):
    pairs = []
    for a, targets in edges.items():
        for b in targets:
            if a < b and a in edges.get(b, {}):
                pairs.append((a, b, targets[b], edges[b][a]))
    return sorted(pairs)


def main(argv):
    arguments = argv[1:]
    limit = None
    if "--max" in arguments:
        at = arguments.index("--max")
        limit = int(arguments[at + 1])
        del arguments[at:at + 2]
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pairs = mutual_pairs(feature_includes(os.path.join(arguments[0], "features")))
    for a, b, a_file, b_file in pairs:
        print(f"{a} <-> {b}: {a_file} / {b_file}")
    print(f"{len(pairs)} feature pairs include each other both ways")
    if limit is not None and len(pairs) > limit:
        print(f"at most {limit} are allowed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
