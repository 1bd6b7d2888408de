#!/usr/bin/env python3
"""Finds sources that must stay out of a unity unit.

A unity unit compiles several sources of one target as one. A helper in a
source's anonymous namespace (or a file-static one) then meets every name the
other sources of the unit define or include. When the names clash, the build
either fails or, worse, an overload of the neighbour quietly wins a call.

For every target of a unity build folder this lists each source whose
file-local names are also a name that another source of the same target
defines or includes from a project header, so the source can be kept out
(cmake/unity_exclusions.cmake). Sources kept out already are not in any unit,
so the exit status is 1 exactly when a source still has to be kept out.

usage: unity_clashes.py BUILD_DIR
"""

import hashlib
import json
import pathlib
import re
import subprocess
import sys
from collections import defaultdict

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE_ROOTS = [ROOT / "src", ROOT / "tests", ROOT]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A namespace alias in a source is its own shorthand; two sources of a unit
# that give one alias different namespaces do not compile together.
ALIAS = re.compile(r'^\s*namespace\s+(\w+)\s*=\s*([\w:]+)\s*;', re.M)
# Kinds that name something at namespace level; members and locals live in a
# scope of their own and meet nothing across files. A header's prototype
# counts: a file-local function of the same name hides it from a neighbour's
# calls.
NAMED_KINDS = {"function", "prototype", "struct", "class", "union", "enum", "enumerator", "variable", "typedef", "macro"}
# Test entry points and Qt's generated helpers share a name in every file on
# purpose, and are declared once per program.
IGNORED = {"main", "qt_static_plugin"}


def tags(paths):
    """The tags of many files at once, by file: one ctags run is much cheaper than one per file."""
    result = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+sKz", "--fields-C++=+{properties}", "--kinds-C++=+dp",
         "--language-force=C++", "-L", "-", "-o", "-"],
        input="\n".join(str(path) for path in paths), capture_output=True, text=True, check=True)
    by_file = defaultdict(list)
    for line in result.stdout.splitlines():
        if line.startswith("{"):
            tag = json.loads(line)
            by_file[pathlib.Path(tag["path"]).resolve()].append(tag)
    return by_file


def is_file_local(tag):
    scope = tag.get("scope", "")
    if tag.get("kind") == "macro":
        return True
    if scope.split("::")[-1].startswith("__anon") and tag.get("scopeKind") == "namespace":
        return True
    static = "static" in (tag.get("properties") or "")
    return static and tag.get("scopeKind") in (None, "namespace")


def is_namespace_level(tag):
    return tag.get("scopeKind") in (None, "namespace") and not tag["name"].startswith("__anon")


def names_of(paths):
    """For each file, the names only it sees and the names it shows to whoever includes or follows it."""
    result = {path: (set(), set()) for path in paths}
    for path, file_tags in tags(paths).items():
        local, visible = result.setdefault(path, (set(), set()))
        for tag in file_tags:
            if tag.get("kind") not in NAMED_KINDS or tag["name"] in IGNORED:
                continue
            if is_file_local(tag):
                local.add(tag["name"])
            elif is_namespace_level(tag):
                visible.add(tag["name"])
    return result


class Includes:
    def __init__(self):
        self.cache = {}
        self.direct_cache = {}

    def direct(self, path):
        if path not in self.direct_cache:
            self.direct_cache[path] = self.read_direct(path)
        return self.direct_cache[path]

    def read_direct(self, path):
        found = []
        for name in INCLUDE.findall(path.read_text(errors="replace")):
            for base in [path.parent] + INCLUDE_ROOTS:
                candidate = (base / name).resolve()
                if candidate.is_file() and ROOT in candidate.parents:
                    found.append(candidate)
                    break
        return found

    def closure(self, path):
        if path not in self.cache:
            seen, stack = set(), [path]
            while stack:
                for header in self.direct(stack.pop()):
                    if header not in seen:
                        seen.add(header)
                        stack.append(header)
            self.cache[path] = seen
        return self.cache[path]


def unity_targets(build):
    """Each unity target's own sources; generated ones (Qt's QML caches) are made per type and meet nothing.

    A unit left behind by a target that moved or went away names sources that
    are gone; the build no longer compiles it, so neither does the check."""
    targets = defaultdict(list)
    for unit in build.rglob("Unity/unity_*_cxx.cxx"):
        target = unit.parent.parent.name
        for name in INCLUDE.findall(unit.read_text()):
            source = pathlib.Path(name).resolve()
            if build not in source.parents and source.is_file():
                targets[target].append(source)
    return targets


def fingerprint(targets, files):
    """What the verdict depends on: the units' make-up and every file read, by size and time."""
    digest = hashlib.sha256()
    for target, sources in sorted(targets.items()):
        digest.update(f"{target}:{','.join(map(str, sources))}\n".encode())
    for path in sorted(files):
        status = path.stat()
        digest.update(f"{path}:{status.st_size}:{status.st_mtime_ns}\n".encode())
    return digest.hexdigest()


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    targets = unity_targets(build)
    includes = Includes()
    files = {source for sources in targets.values() for source in sources}
    files |= {header for source in set(files) for header in includes.closure(source)}
    # A build that changed nothing the check reads is not checked again: the
    # names come from one ctags run over every file, the slow part.
    stamp = build / "unity_clashes.ok"
    seal = fingerprint(targets, files)
    if stamp.is_file() and stamp.read_text() == seal:
        return 0
    names = names_of(sorted(files))
    # Keeping one source of a clashing pair out is enough: the other then
    # meets nobody's file-local names.
    kept_out = {}
    for target, sources in sorted(targets.items()):
        seen_by = {}
        for source in sources:
            visible = names[source][0] | names[source][1]
            for header in includes.closure(source):
                visible |= names[header][1]
            seen_by[source] = visible
        aliases = {source: dict(ALIAS.findall(source.read_text(errors="replace"))) for source in sources}
        for source in sources:
            for other in sources:
                if other == source or other in kept_out:
                    continue
                shared = names[source][0] & seen_by[other]
                shared |= {alias for alias, aliased in aliases[source].items()
                           if aliases[other].get(alias, aliased) != aliased}
                if shared:
                    kept_out[source] = (target, other, sorted(shared))
                    break
    for source, (target, other, shared) in sorted(kept_out.items()):
        print(f"{source.relative_to(ROOT)}  [{target.removesuffix('.dir')}: {', '.join(shared[:4])} "
              f"also met in {other.relative_to(ROOT)}]")
    if kept_out:
        stamp.unlink(missing_ok=True)
        return 1
    stamp.write_text(seal)
    return 0


if __name__ == "__main__":
    sys.exit(main())
