#!/usr/bin/env python3
"""Counts the includes from a presentation folder into a data or wiring folder.

Usage: tools/presentation_lower_includes.py SOURCE_FOLDER [--max N]

A file is in a presentation folder when a folder on its path under
SOURCE_FOLDER is named "presentation"; an include names a data or wiring
folder when one of its folders is named "data" or "wiring". Screens reach
what lies beneath them through the domain's ports, and what builds those
ports lives in a wiring folder, so every such include is a layering fault
still to mend. Prints each one, then the count; with --max, exits 1 when
the count is above N.
"""

import os
import sys

from include_scan import includes_under, limited_check

LOWER = {"data", "wiring"}


def presentation_lower_includes(source_root):
    found = []
    for path, included in includes_under(source_root):
        folders = os.path.relpath(path, source_root).split(os.sep)[:-1]
        if "presentation" in folders and LOWER & set(included.split("/")[:-1]):
            found.append(f"{os.path.relpath(path, source_root)}: {included}")
    return found


if __name__ == "__main__":
    sys.exit(limited_check(sys.argv, __doc__, presentation_lower_includes,
                           "includes from a presentation folder into a data or wiring folder"))
