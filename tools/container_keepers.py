#!/usr/bin/env python3
"""Counts the members and closures that keep the provider container.

Usage: tools/container_keepers.py SOURCE_FOLDER [--max N]

The container is passed down from where it is made and read where a value
is built; a class that keeps a reference or a pointer to it reads whatever
it likes, whenever it likes, and hides what it depends on. Such a class
takes its dependencies in its constructor, or a CurrentValue for the one
value it must read afresh. A closure that captures the container does the
same from inside a value it is handed to, so it takes the values or
CurrentValues it reads as its captures instead.

Counted under SOURCE_FOLDER (the container's own folder, src/core/providers,
aside):
- each member or field declared as `ProviderContainer&` or `ProviderContainer*`;
- each lambda that captures the container: `&container`, a name the file
  declares as a `ProviderContainer&`/`*` (by reference or, for a pointer, by
  copy), or an init-capture bound to one (`c = &ref.container()`,
  `&c = ref.container()`);
- each lambda with a default capture by reference (`[&]`) whose body names
  a container or a factory's `ProviderRef&` the file declares: it keeps them
  for as long as it lives, which is past the build when it is stored.
Then the count; with --max, exits 1 when the count is above N. The one
owner that holds the container by value or unique_ptr is not counted.
"""

import os
import re
import sys

from include_scan import limited_check

MEMBER = re.compile(
    r"^[ \t]*ProviderContainer\s*[&*]\s*\w+\s*(?:=\s*nullptr\s*|\{\s*(?:nullptr)?\s*\}\s*)?;", re.MULTILINE)
# A variable, parameter or member of the container's type, by reference or pointer.
DECLARED = re.compile(r"\bProviderContainer\s*([&*])\s*(?:const\s+)?(\w+)")
# The reference a provider's factory is handed while it builds.
BUILDING = re.compile(r"\bProviderRef\s*&\s*(\w+)")
# A lambda's capture list, followed by its parameters, body, `mutable` or return type.
CAPTURES = re.compile(r"\[([^\[\];{}]*)\]\s*(?:\(|\{|mutable\b|->)")
# What a container-bound init-capture is bound to.
BOUND = re.compile(r"^&?\s*(?:\w+\s*(?:\.|->)\s*)?container\s*\(\s*\)$|^&\s*container$")


def split_top_level(text):
    """The items of a capture list, split at the commas outside brackets."""
    items, depth, start = [], 0, 0
    for at, char in enumerate(text):
        if char in "([{<":
            depth += 1
        elif char in ")]}>":
            depth -= 1
        elif char == "," and depth == 0:
            items.append(text[start:at])
            start = at + 1
    items.append(text[start:])
    return [item.strip() for item in items if item.strip()]


def body_after(text, start):
    """The text of the braced body that opens at or after `start`."""
    opening = text.find("{", start)
    if opening < 0:
        return ""
    depth = 0
    for at in range(opening, len(text)):
        if text[at] == "{":
            depth += 1
        elif text[at] == "}":
            depth -= 1
            if depth == 0:
                return text[opening + 1:at]
    return text[opening + 1:]


def keeps_container(items, references, pointers):
    for item in items:
        name = item.lstrip("&").strip()
        if "=" in item:
            target, bound = (part.strip() for part in item.split("=", 1))
            if BOUND.match(bound) or bound.lstrip("&").strip() in references | pointers:
                return True
            continue
        if item.startswith("&") and (name == "container" or name in references | pointers):
            return True
        if not item.startswith("&") and name in pointers:
            return True
    return False


def closure_keepers(text):
    references = {name for kind, name in DECLARED.findall(text) if kind == "&"}
    pointers = {name for kind, name in DECLARED.findall(text) if kind == "*"}
    names = references | pointers | set(BUILDING.findall(text))
    for match in CAPTURES.finditer(text):
        items = split_top_level(match.group(1))
        if not items:
            continue
        if keeps_container(items, references, pointers):
            yield match
        elif items[0] == "&":
            body = body_after(text, match.end() - 1)
            if any(re.search(rf"\b{re.escape(name)}\b", body) for name in names):
                yield match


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
            matches = list(MEMBER.finditer(text)) + list(closure_keepers(text))
            for match in sorted(matches, key=lambda found_match: found_match.start()):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{os.path.relpath(path, source_root)}:{line}: {' '.join(match.group(0).split())}")
    return found


if __name__ == "__main__":
    sys.exit(limited_check(sys.argv, __doc__, container_keepers, "members and closures keeping the provider container"))
