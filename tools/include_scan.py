"""The quoted includes of a source tree, shared by the include checks."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def includes_under(folder):
    """Yields (path, included name) for each quoted include of the .h and
    .cpp files under folder, in a stable order."""
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for included in INCLUDE.findall(source.read()):
                    yield path, included


def limited_check(argv, usage, findings, what):
    """The command line of a check: SOURCE_FOLDER [--max N]. Prints each of
    findings(SOURCE_FOLDER), then their count with what they are; exits 1
    when the count is above N."""
    arguments = argv[1:]
    limit = None
    if "--max" in arguments:
        at = arguments.index("--max")
        limit = int(arguments[at + 1])
        del arguments[at:at + 2]
    if len(arguments) != 1:
        print(usage.strip(), file=sys.stderr)
        return 2
    found = findings(arguments[0])
    for line in found:
        print(line)
    print(f"{len(found)} {what}")
    if limit is not None and len(found) > limit:
        print(f"at most {limit} are allowed", file=sys.stderr)
        return 1
    return 0
