#!/usr/bin/env python3
"""Counts coroutine bodies that touch their object after an await unguarded.

Usage: tools/unguarded_coroutines.py [--max N] [--list] SOURCE_FOLDER...

A body counts when it is a member function's or a lambda's that captures
this, awaits, and after some co_await reads or writes a member (m_name or
this->) before any `if (...) co_return` guard or an `if (self)`
block; a body that holds its object
with shared_from_this() before its first await keeps it alive and does not
count. It is a heuristic: it sees members by their m_ prefix only and reads
each body from top to bottom.

Prints the count (and each body with --list); exits 1 when the count is
above --max.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from coroutine_lint import function_parameters, line_of, paren_pairs, strip  # noqa: E402

MEMBER = re.compile(r"\bm_\w+|\bthis->")
# `if (...) co_return`, or a block entered only while a guard holds: `if (self) {`.
GUARD = re.compile(r"\bif\s*\((?:[^;{}]|\([^;{}]*\))*\)\s*\{?\s*co_return\b|\bif\s*\(\s*\w+\s*\)")
QUALIFIED_HEAD = re.compile(r"\b\w+::~?\w+\s*$")


def bodies(code):
    """(start, end, head, awaits) of every function or lambda body that awaits;
    an await belongs to the innermost body that holds it."""
    pairs = paren_pairs(code)
    stack, found = [], []
    for m in re.finditer(r"[{}]|\bco_await\b", code):
        token = m.group()
        if token == "{":
            params = function_parameters(code, m.start(), pairs)
            stack.append([m.start(), params is not None, []])
        elif token == "}":
            if stack:
                start, is_body, awaits = stack.pop()
                if is_body and awaits:
                    found.append((start, m.start(), awaits))
        else:
            for entry in reversed(stack):
                if entry[1]:
                    entry[2].append(m.start())
                    break
    return found


def head_of(code, start):
    """The text from the end of the previous statement to the body's brace."""
    i = start - 1
    depth = 0
    while i >= 0:
        c = code[i]
        if c in ")]":
            depth += 1
        elif c in "([":
            depth -= 1
        elif c in ";{}" and depth <= 0:
            break
        i -= 1
    return code[i + 1:start]


def touches_object(head):
    capture = re.search(r"\[([^\[\]]*)\]\s*(?:\([^)]*\))?[^\[\]]*$", head)
    if capture and re.search(r"\bthis\b|^\s*[&=]\s*(?:,|$)", capture.group(1)):
        return "shared_from_this" not in capture.group(1)
    name = head.split("(")[0].rstrip()
    return bool(QUALIFIED_HEAD.search(name))


def statement_end(code, at, end):
    depth = 0
    i = at
    while i < end:
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c == ";" and depth == 0:
            return i
        i += 1
    return end


def unguarded(code, start, end, awaits):
    if "shared_from_this()" in code[start:awaits[0]]:
        return None
    for index, at in enumerate(awaits):
        after = statement_end(code, at, end)
        stop = awaits[index + 1] if index + 1 < len(awaits) else end
        window = code[after:stop]
        if re.match(r";?\s*(?:co_return|throw)\b", window):
            continue
        touch = MEMBER.search(window)
        if not touch:
            continue
        guard = GUARD.search(window)
        if guard is None or guard.start() > touch.start():
            return after + touch.start()
    return None


def scan(folders):
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as handle:
                    code = strip(handle.read())
                for start, end, awaits in bodies(code):
                    if not touches_object(head_of(code, start)):
                        continue
                    at = unguarded(code, start, end, awaits)
                    if at is not None:
                        yield f"{path}:{line_of(code, at)}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--max", type=int)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("folders", nargs="*", default=["src"])
    options = parser.parse_args()
    found = sorted(scan(options.folders))
    if options.list:
        for line in found:
            print(line)
    print(f"{len(found)} coroutine bodies touch their object after an await without a guard")
    return 1 if options.max is not None and len(found) > options.max else 0


if __name__ == "__main__":
    sys.exit(main())
