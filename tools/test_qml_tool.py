#!/usr/bin/env python3
"""The QML tools' launcher: compiled QML in one order, other output as it is."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qml_tool  # noqa: E402

# Two functions as qmlcachegen writes them; the second takes an argument.
FUNCTIONS = """\
Q_UNUSED(aotContext)
Q_UNUSED(argumentsPtr)
{decls_a}
// generate_LoadQmlContextPropertyLookup
while (!aotContext->loadContextIdLookup(8, &r2_1)) {{
}}
r2_2 = double(16);
return r2_2;
}});}}
 }},{{ 5, QMetaType::fromType<double>(), {{  }},
Q_UNUSED(aotContext)
Q_UNUSED(argumentsPtr)
{args_b}
{decls_b}
// switch (name) {{
r2_1 = QStringLiteral("grid");
return r2_1;
"""

DECLS_A = ["double r11_1;", "double r2_2;", "QObject *r2_1;", "QList<QObject *> r2_3;", "double r12_1;"]
ARGS_B = ["QString r6_1 = *static_cast<QString*>(argumentsPtr[0]);",
          "QUrl r7_1 = *static_cast<QUrl*>(argumentsPtr[1]);"]
DECLS_B = ["bool r2_2;", "QString r2_1;"]


def compiled(decls_a, args_b, decls_b):
    return FUNCTIONS.format(decls_a="\n".join(decls_a), args_b="\n".join(args_b), decls_b="\n".join(decls_b))


class SettledTest(unittest.TestCase):
    def test_every_order_of_the_declarations_gives_one_text(self):
        orders = [
            (DECLS_A, ARGS_B, DECLS_B),
            (list(reversed(DECLS_A)), list(reversed(ARGS_B)), list(reversed(DECLS_B))),
            (DECLS_A[2:] + DECLS_A[:2], ARGS_B, DECLS_B[1:] + DECLS_B[:1]),
        ]
        texts = {qml_tool.settled(compiled(*order)) for order in orders}
        self.assertEqual(len(texts), 1)

    def test_arguments_stay_before_the_declarations_and_the_code_keeps_its_place(self):
        original = compiled(DECLS_A, ARGS_B, DECLS_B).split("\n")
        text = qml_tool.settled("\n".join(original)).split("\n")
        self.assertEqual(sorted(text), sorted(original))
        second = text.index("Q_UNUSED(argumentsPtr)", text.index("Q_UNUSED(argumentsPtr)") + 1)
        self.assertEqual(text[second + 1:second + 5], sorted(ARGS_B) + sorted(DECLS_B))
        moved = set(DECLS_A + ARGS_B + DECLS_B)
        for place, line in enumerate(original):
            if line not in moved:
                self.assertEqual(text[place], line)

    def test_text_without_compiled_functions_is_left_as_it_is(self):
        for text in ["", "double r2_2;\nQObject *r2_1;\n", "return r2_2;\nint r1_1;"]:
            with self.subTest(text=text):
                self.assertEqual(qml_tool.settled(text), text)


class CompiledOutputTest(unittest.TestCase):
    def test_only_qmlcachegen_writing_cpp_is_settled(self):
        cases = {
            ("/usr/lib/qt6/libexec/qmlcachegen", "--bare", "-o", "/b/x_qml.cpp", "/s/x.qml"): "/b/x_qml.cpp",
            ("/usr/lib/qt6/libexec/qmlcachegen", "-o", "/b/x.qmlc", "/s/x.qml"): None,
            ("/usr/lib/qt6/libexec/rcc", "-o", "/b/x.cpp", "/b/x.qrc"): None,
            ("/usr/bin/cmake", "-E", "copy", "a", "b"): None,
        }
        for command, output in cases.items():
            with self.subTest(command=command[0]):
                self.assertEqual(qml_tool.compiled_output(list(command)), output)


class LauncherTest(unittest.TestCase):
    """The shell launcher, over a stand-in tool that writes what qmlcachegen writes."""

    def run_tool(self, name, decls):
        with tempfile.TemporaryDirectory() as folder:
            tool = os.path.join(folder, name)
            with open(tool, "w") as f:
                f.write('#!/bin/sh\nprintf "%s" "$QT_RCC_SOURCE_DATE_OVERRIDE" > "$2.override"\ncat > "$2" <<\'END\'\n'
                        + compiled(decls, ARGS_B, DECLS_B) + "END\n")
            os.chmod(tool, os.stat(tool).st_mode | stat.S_IXUSR)
            output = os.path.join(folder, "x_qml.cpp")
            launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml_tool.sh")
            subprocess.run([launcher, sys.executable, tool, "-o", output], check=True)
            with open(output) as f, open(output + ".override") as o:
                return f.read(), o.read()

    def test_qmlcachegen_output_is_settled_and_every_tool_gets_the_time_override(self):
        first, override = self.run_tool("qmlcachegen", DECLS_A)
        second, _ = self.run_tool("qmlcachegen", list(reversed(DECLS_A)))
        self.assertEqual(first, second)
        self.assertEqual(override, "1")
        other, override = self.run_tool("rcc", list(reversed(DECLS_A)))
        self.assertNotEqual(other, first)
        self.assertEqual(override, "1")


if __name__ == "__main__":
    unittest.main()
