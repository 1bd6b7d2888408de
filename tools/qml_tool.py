#!/usr/bin/env python3
"""Runs one of a QML module's build tools so that the same sources give the
same output in any checkout, and the compiler cache can serve a fresh clone.

rcc writes each file's modification time into its output, which a fresh clone
or a fresh folder always changes: every tool runs with rcc's override of that
time. qmlcachegen declares the registers of each compiled function in an order
that follows the addresses of its own objects, which move with the address
randomisation, the locale and the length of every path it is given: the
declarations before a function's first instruction are independent of each
other, so they are put in one order here.

    qml_tool.py <command> [arguments...]
"""

import os
import re
import subprocess
import sys

FUNCTION_START = "Q_UNUSED(argumentsPtr)"
# `QObject *r2_1;`, `QList<QObject *> r7_1;`: a register declared, not set.
DECLARATION = re.compile(r"^(?!return )[A-Za-z_][\w:<>,* &]*[ *]r\d+_\d+;$")
# `QString r6_1 = *static_cast<QString*>(argumentsPtr[0]);`: an argument taken.
ARGUMENT = re.compile(r"^[A-Za-z_][\w:<>,* &]*[ *]r\d+_\d+ = \*static_cast<[^;]*>\(argumentsPtr\[\d+\]\);$")


def settled(text):
    """The compiled QML with each function's declarations in one order."""
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        out.append(lines[i])
        i += 1
        if lines[i - 1] != FUNCTION_START:
            continue
        arguments, declarations = [], []
        while i < len(lines) and (ARGUMENT.match(lines[i]) or DECLARATION.match(lines[i])):
            (arguments if ARGUMENT.match(lines[i]) else declarations).append(lines[i])
            i += 1
        out.extend(sorted(arguments) + sorted(declarations))
    return "\n".join(out)


def compiled_output(command):
    """The C++ file a qmlcachegen command writes, or None for any other command."""
    if os.path.basename(command[0]) != "qmlcachegen" or "-o" not in command[:-1]:
        return None
    output = command[command.index("-o") + 1]
    return output if output.endswith(".cpp") else None


def main(command):
    status = subprocess.call(command, env=dict(os.environ, QT_RCC_SOURCE_DATE_OVERRIDE="1"))
    output = compiled_output(command)
    if status == 0 and output:
        with open(output, encoding="utf-8") as f:
            text = f.read()
        settled_text = settled(text)
        if settled_text != text:
            with open(output, "w", encoding="utf-8") as f:
                f.write(settled_text)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
