#!/usr/bin/env python3
"""The sanitized programs of a build folder in stable shares, for a run that
has room for only some of them.

    sanitized_shares.py <build folder> <shares> <cores> [<plain build folder>]

Prints one line a program: its share, its name, and the seconds it is
expected to hold the machine on <cores> cores. A program's share follows
from its name alone (CRC-32 modulo the number of shares), so it keeps its
share from landing to landing while programs come and go. Its seconds are
what CTest measured when it last ran there (Testing/Temporary/CTestCostData.txt)
or, before it ever ran there, three times what it took in the plain folder
(a sanitized program runs two to four times slower), else the COST its CMake
file declares; a program that
counts as more processors than the machine has runs alone.
"""
import json
import pathlib
import subprocess
import sys
import zlib

DEFAULT_SECONDS = 60.0


def measured_costs(folder):
    costs = {}
    data = folder / "Testing" / "Temporary" / "CTestCostData.txt"
    if not data.exists():
        return costs
    for line in data.read_text().splitlines():
        if line.startswith("---"):
            break
        parts = line.split()
        if len(parts) == 3:
            costs[parts[0]] = float(parts[2])
    return costs


def main():
    folder, shares, cores = pathlib.Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=folder, check=True,
                             capture_output=True, text=True).stdout
    costs = measured_costs(folder)
    plain = measured_costs(pathlib.Path(sys.argv[4])) if len(sys.argv) > 4 else {}
    for test in json.loads(listing)["tests"]:
        name = test["name"]
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        seconds = (costs.get(name) or 3 * plain.get(name, 0) or float(properties.get("COST", DEFAULT_SECONDS))
                   or DEFAULT_SECONDS)
        processors = min(int(properties.get("PROCESSORS", 1)), cores)
        share = zlib.crc32(name.encode()) % shares
        print(f"{share}\t{name}\t{seconds * processors / cores:.0f}")


if __name__ == "__main__":
    main()
