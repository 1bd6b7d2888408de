#!/usr/bin/env python3
"""The coroutine lint over small sources: what each rule finds and what it lets be."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import coroutine_lint as lint  # noqa: E402

TASKS = "QCoro::Task<> start();\nQCoro::Task<int> count();\n"

FOUND = {
    "dropped task": "void f() {\n    start();\n}",
    "condition": "QCoro::Task<> f() {\n    if (co_await count())\n        co_return;\n}",
    "lambda": "QCoro::Task<> f(QString t) {\n    co_await run([t]() -> QCoro::Task<> { use(t); co_return; });\n}",
    "kept task": "QCoro::Task<> f() {\n    auto task = count();\n    co_await task;\n}",
    "temporary callable": "QCoro::Task<> f() {\n    co_await [this]() -> QCoro::Task<> { co_await go(); }();\n}",
    "member return": "QCoro::Task<QString> Thing::f() {\n    co_await start();\n    co_return m_text;\n}",
    "braced await": "QCoro::Task<Pair> f() {\n    co_return Pair{co_await count()};\n}",
}

BRACED_AWAITS = {
    "a named type": "co_return Delivery{co_await deliver(path), true};",
    "a plain list": "co_return {co_await count(), 1};",
    "a variable's initializer": "const Pair pair{1, co_await count()};",
    "inside a call inside the list": "co_return Pair{wrap(co_await count())};",
}

BRACES_LET_BE = {
    "a block of an if": "if (ready) {\n    co_await start();\n}",
    "a lambda's body": "auto go = [this]() -> QCoro::Task<> {\n    co_await start();\n};",
    "a lambda without parameters": "auto go = [this] {\n    return 1;\n};\nco_await start();",
    "the answer taken first": "const int n = co_await count();\nco_return Pair{n};",
    "a block of its own": "{\n    co_await start();\n}",
    "an else block": "if (a) {\n    x();\n} else {\n    co_await start();\n}",
}

MEMBER_RETURNS = {
    "through this": "co_return this->m_service;",
    "through a pointer": "co_return *m_cache;",
}

RETURNS_LET_BE = {
    "a copy": "co_return copied(m_text);",
    "a member's call": "co_return m_text.trimmed();",
    "a local": "co_return text;",
    "a test of a member": "co_return m_ready && m_open;",
}

TEMPORARY = {
    "a lambda invoked where it is written": "co_await [this]() -> QCoro::Task<> { co_await m_store->rows(); }();",
    "a lambda over several lines":
        "co_await [this, &rows]() -> QCoro::Task<> {\n    if (ok) {\n        apply(rows);\n    }\n"
        "    co_return;\n}();",
    "a lambda without captures": "co_await []() -> QCoro::Task<> { co_return; }();",
    "a lambda invoked inside caught()": "auto r = co_await caught([this]() -> QCoro::Task<int> { co_return 1; }());",
    "a factory's closure invoked": "co_await someLambdaFactory(args)();",
    "a member factory's closure invoked": "co_await m_hooks->readerFor(id)(path);",
    "a converted callable invoked": "co_await std::function<QCoro::Task<>()>(m_read)();",
    "a braced callable invoked": "co_await Reader{m_store, id}(path);",
}

LET_BE = {
    "a named lambda invoked":
        "const auto read = [this]() -> QCoro::Task<> { co_return; };\nco_await read();",
    "a member callable invoked": "co_await m_read(path);",
    "a member call": "co_await m_store->rows(id).then(x);",
    "a callable reached through a pointer": "co_await (*m_runner)(args);",
    "a member through a pointer to member": "co_await (this->*m_step)(args);",
    "a moved callable invoked": "co_await std::move(read)(path);",
    "a lambda passed, not invoked": "co_await withLease(id, [&](Lease l) -> QCoro::Task<> { co_await l.hold(); });",
    "a grouped expression": "co_await caught((first ? a : b).load(x));",
}


def lint_text(text):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "a.cpp"), "w", encoding="utf-8") as source:
            source.write(TASKS + text)
        return lint.findings_in([root])


def in_coroutine(statement):
    return "QCoro::Task<> Thing::run() {\n    " + statement.replace("\n", "\n    ") + "\n}\n"


class CoroutineLint(unittest.TestCase):
    def test_each_rule_finds_its_fault(self):
        for rule, text in FOUND.items():
            with self.subTest(rule):
                found = lint_text(text)
                self.assertEqual([f": {rule}:" in finding for finding in found], [True], found)

    def test_a_task_made_by_a_temporary_callable_is_found_at_its_await(self):
        for name, statement in TEMPORARY.items():
            with self.subTest(name):
                found = [f for f in lint_text(in_coroutine(statement)) if ": temporary callable:" in f]
                self.assertEqual(len(found), 1, found)
                self.assertIn("a.cpp:4:", found[0])

    def test_a_callable_that_outlives_its_await_is_let_be(self):
        for name, statement in LET_BE.items():
            with self.subTest(name):
                self.assertEqual(lint_text(in_coroutine(statement)), [])

    def test_a_returned_member_is_found_and_a_copy_is_let_be(self):
        for name, statement in MEMBER_RETURNS.items():
            with self.subTest(name):
                found = [f for f in lint_text(in_coroutine(statement)) if ": member return:" in f]
                self.assertEqual(len(found), 1, found)
        for name, statement in RETURNS_LET_BE.items():
            with self.subTest(name):
                self.assertEqual(lint_text(in_coroutine(statement)), [])

    def test_an_await_inside_braces_is_found_and_a_block_is_let_be(self):
        for name, statement in BRACED_AWAITS.items():
            with self.subTest(name):
                found = [f for f in lint_text(in_coroutine(statement)) if ": braced await:" in f]
                self.assertEqual(len(found), 1, found)
        for name, statement in BRACES_LET_BE.items():
            with self.subTest(name):
                self.assertEqual(lint_text(in_coroutine(statement)), [])


if __name__ == "__main__":
    unittest.main()
