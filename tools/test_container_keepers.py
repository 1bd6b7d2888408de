#!/usr/bin/env python3
"""The container keepers check over small sources: what it counts and what it lets be."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import container_keepers as check  # noqa: E402

KEPT = {
    "a reference member": "class A {\n    ProviderContainer& m_container;\n};",
    "a pointer field": "struct Options {\n    ProviderContainer* container = nullptr;\n};",
    "a by-reference capture": "auto f = [&container, x] { container.read(p); };",
    "a by-reference init-capture": "auto f = [&c = ref.container()] { c.read(p); };",
    "a pointer init-capture": "auto f = [c = &ref.container()] { c->read(p); };",
    "a pointer captured by copy": "ProviderContainer* owner = &container;\nauto f = [owner, y] { owner->read(p); };",
    "a pointer parameter captured": "void g(ProviderContainer* shared) { h([shared](int) { shared->read(p); }); }",
    "a default reference capture reading the build's ref":
        "[](ProviderRef& ref) { return Thing([&] { return ref.read(p); }); }",
}

LET_BE = {
    "a current value built from the container":
        "auto f = [value = CurrentValue(ref.container(), p)] { value(); };",
    "a value read at once": "auto f = [x = container.readShared(p)] { x->go(); };",
    "a default reference capture over locals":
        "[](ProviderRef& ref) { auto s = ref.watchShared(p); return w([&](auto d) { return s->watch(d); }); }",
    "a parameter that is not the container": "void g(const char* container) { h([&](int) { use(container); }); }",
    "a local reference": "ProviderContainer& container = *options.container;\nint n = 1;",
}


def count(text):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "a.cpp"), "w", encoding="utf-8") as source:
            source.write(text)
        return len(check.container_keepers(root))


class ContainerKeepers(unittest.TestCase):
    def test_each_keeper_counts_once(self):
        for name, text in KEPT.items():
            with self.subTest(name):
                self.assertEqual(count(text), 1)

    def test_reads_and_current_values_do_not_count(self):
        for name, text in LET_BE.items():
            with self.subTest(name):
                self.assertEqual(count(text), 0)

    def test_the_container_folder_is_aside(self):
        with tempfile.TemporaryDirectory() as root:
            own = os.path.join(root, "core", "providers")
            os.makedirs(own)
            with open(os.path.join(own, "current_value.h"), "w", encoding="utf-8") as source:
                source.write(KEPT["a pointer field"])
            self.assertEqual(check.container_keepers(root), [])


if __name__ == "__main__":
    unittest.main()
