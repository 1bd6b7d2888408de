#!/usr/bin/env python3
"""Counts the includes from a domain folder into a data folder.

Usage: tools/domain_data_includes.py SOURCE_FOLDER [--max N]

A file is in a domain folder when a folder on its path under SOURCE_FOLDER
is named "domain"; an include names a data folder when one of its folders
is named "data". Rules and records must stand without the sources and
stores beneath them, so every such include is a layering fault. Prints each
one, then the count; with --max, exits 1 when the count is above N.
"""

import os
import sys

from include_scan import includes_under, limited_check


def domain_data_includes(source_root):
    found = []
    for path, included in includes_under(source_root):
        folders = os.path.relpath(path, source_root).split(os.sep)[:-1]
        if "domain" in folders and "data" in included.split("/")[:-1]:
            found.append(f"{os.path.relpath(path, source_root)}: {included}")
    return found


if __name__ == "__main__":
    sys.exit(limited_check(sys.argv, __doc__, domain_data_includes,
                           "includes from a domain folder into a data folder"))
