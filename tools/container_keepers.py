#!/usr/bin/env python3
"""Counts the members and closures that keep the provider container.

Usage: tools/container_keepers.py SOURCE_FOLDER [--max N]

The container is passed down from where it is made and read where a value
is built; a class that keeps a reference or a pointer to it reads whatever
it likes, whenever it likes, and hides what it depends on. Such a class
takes its dependencies in its constructor, or a CurrentValue for the one
value it must read afresh. A closure that captures the container by
reference does the same from inside a value it is handed to, so it takes
the values or CurrentValues it reads as its captures instead.

Prints each member declared as `ProviderContainer&` or `ProviderContainer*`
and each lambda whose capture list holds `&container` under SOURCE_FOLDER
(the container's own folder, src/core/providers, aside), then the count;
with --max, exits 1 when the count is above N. The one owner that holds the
container by value or unique_ptr is not counted.
"""

import os
import re
import sys

from include_scan import limited_check

MEMBER = re.compile(r"^[ \t]*ProviderContainer\s*[&*]\s*m_\w+\s*;", re.MULTILINE)
# A lambda's capture list naming `&container` (plain or as an init-capture),
# followed by its parameters, body, `mutable` or return type.
CAPTURE = re.compile(r"\[[^\[\];{}]*?&\s*container\b[^\[\];{}]*\]\s*(?:\(|\{|mutable\b|->)")


def container_keepers(source_root):
    found = []
    own_folder = os.path.join("core", "providers")
    for root, dirs, files in os.walk(source_root):
        dirs.sort()
        if os.path.relpath(root, source_root).startswith(own_folder):
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for pattern in (MEMBER, CAPTURE):
                for match in pattern.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{os.path.relpath(path, source_root)}:{line}: {match.group(0).strip()}")
    return found


if __name__ == "__main__":
    sys.exit(limited_check(sys.argv, __doc__, container_keepers, "members and closures keeping the provider container"))
