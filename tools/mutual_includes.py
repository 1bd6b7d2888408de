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
import sys

from include_scan import includes_under, limited_check


def feature_includes(features_root):
    """{feature: {included feature: first file that includes it}}."""
    edges = {}
    for feature in sorted(os.listdir(features_root)):
        folder = os.path.join(features_root, feature)
        if not os.path.isdir(folder):
            continue
        found = edges.setdefault(feature, {})
        for path, included in includes_under(folder):
            parts = included.split("/")
            if len(parts) > 2 and parts[0] == "features" and parts[1] != feature:
                found.setdefault(parts[1], os.path.relpath(path, features_root))
    return edges


def mutual_pairs(edges):
    pairs = []
    for a, targets in edges.items():
        for b in targets:
            if a < b and a in edges.get(b, {}):
                pairs.append((a, b, targets[b], edges[b][a]))
    return sorted(pairs)


def pair_lines(source_root):
    pairs = mutual_pairs(feature_includes(os.path.join(source_root, "features")))
    return [f"{a} <-> {b}: {a_file} / {b_file}" for a, b, a_file, b_file in pairs]


if __name__ == "__main__":
    sys.exit(limited_check(sys.argv, __doc__, pair_lines, "feature pairs include each other both ways"))
