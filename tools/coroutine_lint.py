#!/usr/bin/env python3
"""Finds coroutine faults in the C++ sources that the compiler lets pass.

Usage: tools/coroutine_lint.py SOURCE_FOLDER...

dropped task   A call statement that starts a task (a function every one of
               whose declarations returns QCoro::Task) and throws it away.
               A task nobody awaits goes through detach(task, context).
condition      A coroutine whose first suspension is a co_await of a
               parameter or of a temporary inside an if or while condition.
               GCC 12 miscompiles it: the awaited task's end resumes a frame
               that is gone. Take the task, or its answer, into a variable
               first.
lambda         A lambda that captures by copy (anything but this and
               references), written inside a co_await expression. GCC 12
               destroys its captures twice: a copied shared_ptr or text
               frees its memory twice. Build the task, or the callable,
               in a statement of its own.
temporary callable
               A co_await whose task is made by a callable that is itself a
               temporary: a lambda invoked where it is written
               (co_await [this]() -> QCoro::Task<> { ... }()), a call's
               result invoked (co_await factory(args)()) or a braced object
               invoked. The coroutine frame reads its captures through the
               closure; GCC 12 ends the closure while the frame still runs
               and corrupts the heap. Hold the callable in a named local
               that outlives the await, or make it a member coroutine.
kept task      A task held in a variable and awaited as it stands
               (co_await task). The house style awaits a call directly, or
               a task taken into a variable with co_await std::move(task),
               so that every await consumes its task the same way: the
               awaited frame is gone when the await ends, not at the end of
               the enclosing scope.
member return  A co_return of a member as it stands (co_return m_value;,
               this->m_value or *m_value). QCoro's promise takes a non-const
               lvalue by forwarding reference and moves from it, so the
               member is left empty for its next reader. Write
               co_return copied(m_value) (core/utils/async/copied.h).
braced await   A co_await inside a braced initializer (Value{co_await x},
               co_return {a, co_await x}). GCC 12 miscompiles it and
               corrupts the heap. Take the awaited answer into a local
               first and build the value from it.

Prints one line per finding and exits 1 when there is any.
"""

import os
import re
import sys

CONTROL = {"if", "for", "while", "switch", "catch", "return", "co_return", "sizeof", "decltype", "alignof"}
# A declaration's last type word and its name; a task's type is the whole
# "QCoro::Task<...>" when it holds no space or comma, else some last piece of it.
ANY_DECL = re.compile(r"([\w:<>]+[*&]?)[ \t]+(?:\w+::)*(\w+)[ \t]*\(")
NOT_TYPES = {"return", "co_return", "co_await", "else", "new", "delete", "throw", "case", "goto", "typename"}


def strip(text):
    """The text with comments, string and character literals blanked, lengths kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A quote after a digit or letter separates digits (604'800).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j += 1
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + text[j - 1:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(code, start, open_char, close_char, step):
    depth = 0
    i = start
    while 0 <= i < len(code):
        if code[i] == open_char:
            depth += 1
        elif code[i] == close_char:
            depth -= 1
            if depth == 0:
                return i
        i += step
    return -1


def paren_pairs(code):
    """The index of the "(" that each ")" closes."""
    pairs, stack = {}, []
    for m in re.finditer(r"[()]", code):
        if m.group() == "(":
            stack.append(m.start())
        elif stack:
            pairs[m.start()] = stack.pop()
    return pairs


HEAD_TAIL = re.compile(r"\)\s*(?:const|mutable|noexcept|override|final|\s)*(?:->\s*[\w:<>,\s*&]+)?\s*$")


def function_parameters(code, brace, pairs):
    """The parameter text when the "{" at `brace` opens a function or lambda body, else None."""
    tail = HEAD_TAIL.search(code, max(0, brace - 300), brace)
    if not tail:
        return None
    opening = pairs.get(tail.start())
    if opening is None:
        return None
    j = opening - 1
    while j >= 0 and code[j].isspace():
        j -= 1
    k = j
    while k >= 0 and (code[k].isalnum() or code[k] == "_"):
        k -= 1
    if code[k + 1:j + 1] in CONTROL:
        return None
    return code[opening + 1:tail.start()]


def first_awaits(code):
    """(parameter text, body start, first co_await) of each coroutine body."""
    pairs = paren_pairs(code)
    stack, found = [], []
    for m in re.finditer(r"[{}]|\bco_await\b", code):
        token = m.group()
        if token == "{":
            stack.append([m.start(), function_parameters(code, m.start(), pairs), None])
        elif token == "}":
            if stack:
                entry = stack.pop()
                if entry[1] is not None and entry[2] is not None:
                    found.append((entry[1], entry[0], entry[2]))
        else:
            for entry in reversed(stack):
                if entry[1] is not None:
                    if entry[2] is None:
                        entry[2] = m.start()
                    break
    return found


def condition_of(code, at, body_start):
    """The start of the if/while condition that holds `at`, or None."""
    depth = 0
    i = at
    while i > body_start:
        c = code[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                word = re.search(r"(\w+)\s*$", code[body_start:i])
                if word and word.group(1) in ("if", "while"):
                    return i
            else:
                depth -= 1
        elif c in ";{}" and depth == 0:
            return None
        i -= 1
    return None


def operand(code, at):
    text = code[at + len("co_await"):]
    m = re.match(r"\s*(std::move\(\s*(\w+)\s*\)|(\w+)\s*[)!=&|?;])", text)
    if m:
        return ("name", m.group(2) or m.group(3))
    return ("temporary", None)


def parameter_names(params):
    names = set()
    depth = 0
    piece = ""
    for c in params + ",":
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
        if c == "," and depth == 0:
            piece = piece.split("=")[0].strip()
            m = re.search(r"(\w+)\s*$", piece)
            if m and " " in piece.replace("&", " ").replace("*", " "):
                names.add(m.group(1))
            piece = ""
        else:
            piece += c
    return names


def line_of(code, at):
    return code.count("\n", 0, at) + 1


def task_functions(codes):
    """Names whose every declaration returns a task: a name also declared
    with another type (an overload, a namesake in another class) is left out."""
    tasks, others = set(), set()
    for code in codes:
        for kind, name in ANY_DECL.findall(code):
            if kind in NOT_TYPES:
                continue
            (tasks if kind.startswith("QCoro::Task<") else others).add(name)
    return tasks - others - CONTROL


LOCAL_COROUTINE = re.compile(r"\bauto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\((?:[^()]|\([^()]*\))*\)\s*(?:mutable\s*)?"
                             r"->\s*QCoro::Task<")


def dropped_tasks(path, code, tasks):
    """Call statements of a task that nobody keeps. Only calls whose callee is
    certain are judged: a free or own member function (also through this->
    or Class::) and a coroutine lambda named in the same file; a call on
    another object may reach a namesake that returns something else."""
    local = set(LOCAL_COROUTINE.findall(code))
    statement = re.compile(r"(?:^|[;{}]|\belse\b)[ \t\n]*((?:this->|\w+::)?(\w+))[ \t]*\(")
    for m in statement.finditer(code):
        name = m.group(2)
        if name not in tasks and name not in local:
            continue
        qualifier = m.group(1)[: -len(name)]
        if qualifier.endswith("::") and qualifier[:-2] in ("QCoro", "std", "QtConcurrent", "QTest"):
            continue
        opening = code.index("(", m.start(1))
        close = matching(code, opening, "(", ")", 1)
        if close < 0:
            continue
        if code[close + 1:].lstrip().startswith(";"):
            yield f"{path}:{line_of(code, m.start(1))}: dropped task: {m.group(1)}(...) is neither awaited nor detached"


def conditions(path, code):
    for params, body_start, first in first_awaits(code):
        if condition_of(code, first, body_start) is None:
            continue
        kind, name = operand(code, first)
        if kind == "temporary" or name in parameter_names(params):
            what = "a temporary" if kind == "temporary" else f"the parameter {name}"
            yield (f"{path}:{line_of(code, first)}: condition: the first co_await awaits {what} inside a "
                   "condition; take it into a variable first")


AWAIT = re.compile(r"\bco_await\b")
CAPTURE = re.compile(r"(?:^|[(,{=])\s*\[([^\]]*)\]\s*(?:\(|\{|mutable\b|->)")


def await_expression(code, at):
    """The text of the co_await expression at `at`, up to the end of its statement."""
    depth = 0
    j = at + len("co_await")
    while j < len(code):
        c = code[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == ";" and depth == 0:
            break
        j += 1
    return code[at + len("co_await"):j]


def copying_lambdas(path, code):
    for m in AWAIT.finditer(code):
        for capture in CAPTURE.finditer(await_expression(code, m.start())):
            items = [item.strip() for item in capture.group(1).split(",") if item.strip()]
            copied = [item for item in items if item not in ("this", "&") and not item.startswith("&")]
            if copied:
                yield (f"{path}:{line_of(code, m.start())}: lambda: a lambda copying {', '.join(copied)} inside "
                       "a co_await expression; build it in a statement of its own")


INVOKED = re.compile(r"[)}]\s*\(")
# Calls that hand back the named object they are given, not a new one.
REFERENCE_CALLS = {"move", "forward", "as_const", "ref", "cref"}


def temporary_callee(expression, close):
    """Whether the ")" or "}" at `close`, followed by a call, ends a temporary:
    a lambda's body, a braced object or a call's result, not a grouping."""
    if expression[close] == "}":
        return True
    opening = matching(expression, close, ")", "(", -1)
    if opening < 0:
        return False
    before = re.search(r"(\w+|[>\])])\s*$", expression[:opening])
    return bool(before) and before.group(1) not in REFERENCE_CALLS | CONTROL


def temporary_callables(path, code):
    for m in AWAIT.finditer(code):
        expression = await_expression(code, m.start())
        if any(temporary_callee(expression, call.start()) for call in INVOKED.finditer(expression)):
            yield (f"{path}:{line_of(code, m.start())}: temporary callable: a co_await of a task made by a "
                   "temporary callable, which ends while the frame reads its captures; hold the callable in a "
                   "named local that outlives the await, or make it a member coroutine")


TASK_VARIABLE = re.compile(r"\b(?:QCoro::Task|QFuture)<(?:[^;{}()<>]|<[^;{}()<>]*>)*>\s*&{0,2}\s*(\w+)\s*[=;,){]")
AUTO_VARIABLE = re.compile(r"\bauto\s+(\w+)\s*=\s*(?:this->|\w+::|\w+(?:\.|->))*(\w+)\s*\(")
KEPT_AWAIT = re.compile(r"\bco_await\s+(\w+)\s*[;)]")


def kept_tasks(path, code, tasks):
    """co_await of a variable that holds a task, without std::move."""
    local = set(LOCAL_COROUTINE.findall(code))
    names = set(TASK_VARIABLE.findall(code))
    names.update(name for name, _ in AUTO_VARIABLE.findall(code))
    names -= local
    for m in KEPT_AWAIT.finditer(code):
        if m.group(1) in names:
            yield (f"{path}:{line_of(code, m.start())}: kept task: co_await {m.group(1)} awaits a task held in a "
                   f"variable; write co_await std::move({m.group(1)})")


MEMBER_RETURN = re.compile(r"\bco_return\s+(\*?\s*(?:this->)?m_\w+)\s*;")


def member_returns(path, code):
    """co_return of a member lvalue, which the promise moves from."""
    for m in MEMBER_RETURN.finditer(code):
        yield (f"{path}:{line_of(code, m.start())}: member return: co_return {m.group(1)} moves from the member; "
               f"write co_return copied({m.group(1)})")


BLOCK_WORDS = {"else", "do", "try", "mutable", "const", "noexcept", "override", "final", "namespace", "struct",
               "class", "union", "enum"}


def opens_initializer(code, brace, pairs):
    """Whether the "{" at `brace` opens a braced initializer rather than a block or a body."""
    if function_parameters(code, brace, pairs) is not None:
        return False
    before = code[max(0, brace - 200):brace].rstrip()
    if not before or before[-1] in ";{}):":
        return False
    word = re.search(r"(\w+)$", before)
    if word and word.group(1) in BLOCK_WORDS:
        return False
    # A type's name before its body (struct X {, struct X : Base {) is no initializer.
    return not re.search(r"\b(?:struct|class|union|enum)\s+[\w:]+(?:\s*:[^;{}]*)?$", before)


def braced_awaits(path, code):
    """co_await inside a braced initializer."""
    pairs = paren_pairs(code)
    for m in AWAIT.finditer(code):
        depth, i = 0, m.start() - 1
        while i >= 0:
            c = code[i]
            if c in ")]}":
                depth += 1
            elif c in "([":
                if depth == 0 and c == "(":
                    i -= 1
                    continue
                depth -= 1 if depth else 0
            elif c == "{":
                if depth == 0:
                    break
                depth -= 1
            elif c == ";" and depth == 0:
                i = -1
                break
            i -= 1
        if i >= 0 and opens_initializer(code, i, pairs):
            yield (f"{path}:{line_of(code, m.start())}: braced await: a co_await inside a braced initializer, "
                   "which GCC 12 miscompiles; take the answer into a local first")


def findings_in(folders):
    sources = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as handle:
                        sources.append((path, strip(handle.read())))
    tasks = task_functions(code for _, code in sources)
    findings = []
    for path, code in sources:
        findings.extend(dropped_tasks(path, code, tasks))
        findings.extend(conditions(path, code))
        findings.extend(copying_lambdas(path, code))
        findings.extend(temporary_callables(path, code))
        findings.extend(kept_tasks(path, code, tasks))
        findings.extend(member_returns(path, code))
        findings.extend(braced_awaits(path, code))
    return findings


def main(folders):
    findings = findings_in(folders)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["src"]))
