#!/usr/bin/env python3
"""Counts the feature pairs that include each other both ways, and measures
the largest include cycle between features.

Usage: tools/mutual_includes.py SOURCE_FOLDER [--max N] [--max-cycle M]

A feature is a folder under SOURCE_FOLDER/features. Feature A includes
feature B when a source or header of A has an #include "features/B/...".
A pair counts once when A includes B and B includes A. Prints each pair with
one include of either side, then the count; with --max, exits 1 when the
count is above N.

A cycle is a set of features each of which reaches every other by includes
(a strongly connected component of more than one feature). Prints the
largest cycle's size and members, once over every folder and once without
the wiring/ folders (which see the whole process by design); with
--max-cycle, exits 1 when the largest cycle over every folder has more than
M features.
"""

import os
import sys

from include_scan import includes_under


def feature_includes(features_root, skip_layers=()):
    """{feature: {included feature: first file that includes it}}; files in
    a layer folder named in skip_layers (a feature's first level) are left out."""
    edges = {}
    for feature in sorted(os.listdir(features_root)):
        folder = os.path.join(features_root, feature)
        if not os.path.isdir(folder):
            continue
        found = edges.setdefault(feature, {})
        for path, included in includes_under(folder):
            inside = os.path.relpath(path, folder).split(os.sep)
            if len(inside) > 1 and inside[0] in skip_layers:
                continue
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


def cycles(edges):
    """The strongly connected components of more than one feature, largest
    first (Tarjan's algorithm, iterative)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in edges:
                    continue
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found, key=lambda c: (-len(c), c))


def largest_cycle(edges):
    found = cycles(edges)
    return found[0] if found else []


def cycle_line(label, edges):
    found = cycles(edges)
    sizes = ", ".join(str(len(c)) for c in found) or "none"
    largest = found[0] if found else []
    return f"largest cycle {label}: {len(largest)} features ({' '.join(largest)}); all cycles: {sizes}"


def take_limit(arguments, name):
    if name not in arguments:
        return None
    at = arguments.index(name)
    value = int(arguments[at + 1])
    del arguments[at:at + 2]
    return value


def main(argv):
    arguments = argv[1:]
    pair_limit = take_limit(arguments, "--max")
    cycle_limit = take_limit(arguments, "--max-cycle")
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    features_root = os.path.join(arguments[0], "features")
    edges = feature_includes(features_root)
    pairs = mutual_pairs(edges)
    for a, b, a_file, b_file in pairs:
        print(f"{a} <-> {b}: {a_file} / {b_file}")
    print(f"{len(pairs)} feature pairs include each other both ways")
    print(cycle_line("between features", edges))
    print(cycle_line("without the wiring folders", feature_includes(features_root, ("wiring",))))
    failed = 0
    if pair_limit is not None and len(pairs) > pair_limit:
        print(f"at most {pair_limit} pairs are allowed", file=sys.stderr)
        failed = 1
    largest = len(largest_cycle(edges))
    if cycle_limit is not None and largest > cycle_limit:
        print(f"the largest cycle may have at most {cycle_limit} features", file=sys.stderr)
        failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv))
