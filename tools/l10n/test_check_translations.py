#!/usr/bin/env python3
"""The translation check's rules over small tables."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_translations as check  # noqa: E402

ENGLISH = {
    "a.title": "Downloads",
    "a.count.one": "{count} file",
    "a.count.other": "{count} files",
    "a.stall.one": "{minutes} minute",
    "a.stall.other": "{minutes} minutes",
    "a.codec": "MP4",
}
LOOKUPS = {"a.count": "count", "a.stall": "cldr"}


def run(code, table, avoided=()):
    return check.check_language(code, ENGLISH, table, LOOKUPS, {"MP4"}, avoided)


class CheckRules(unittest.TestCase):
    def test_a_complete_file_passes(self):
        table = {"a.title": "Загрузки", "a.count.one": "{count} файл", "a.count.other": "Файлов: {count}",
                 "a.stall.one": "{minutes} минута",
                 "a.stall.few": "{minutes} минуты", "a.stall.many": "{minutes} минут",
                 "a.stall.other": "{minutes} минуты", "a.codec": "MP4"}
        self.assertFalse(any(run("ru", table).values()))

    def test_missing_keys_come_from_english_and_plurals_need_other(self):
        problems = run("de", {"a.count.one": "{count} Datei", "a.stall.other": "{minutes} Minuten"})
        self.assertEqual(sorted(problems["missing"]), ["a.codec", "a.count.other", "a.title"])

    def test_placeholders_are_compared_over_all_forms(self):
        table = dict(ENGLISH, **{"a.count.other": "{n} Dateien", "a.title": "Downloads {x}"})
        self.assertEqual(sorted(run("de", table)["placeholders"]), ["a.count", "a.title"])

    def test_plural_forms_follow_the_lookup_and_the_language(self):
        table = {"a.count.other": "{count}", "a.count.few": "{count}", "a.stall.other": "{minutes}",
                 "a.stall.one": "{minutes}"}
        plurals = run("ar", table)["plurals"]
        self.assertIn("a.count.few never chosen", plurals)
        for form in ("zero", "two", "few", "many"):
            self.assertIn("a.stall." + form + " missing", plurals)
        self.assertIn("a.stall.one never chosen", run("ja", table)["plurals"])

    def test_a_count_text_needs_its_one_form_where_one_reads_apart(self):
        table = {"a.count.other": "{count}", "a.stall.other": "{minutes}"}
        for code, flagged in (("ru", True), ("ar", True), ("hi", True), ("tr", False), ("ja", False)):
            with self.subTest(code=code):
                self.assertEqual("a.count.one missing" in run(code, table)["plurals"], flagged)

    def test_english_texts_are_flagged_unless_allowed(self):
        table = dict(ENGLISH, **{"a.count.other": "{count} fichiers", "a.stall.one": "{minutes} min"})
        self.assertEqual(sorted(run("fr", table)["english"]), ["a.count.one", "a.stall.other", "a.title"])

    def test_typography_follows_the_language(self):
        cases = [("fr", "Supprimer ?", True), ("fr", "Supprimer\u202f?", False), ("fr", 'Le fichier "a"', True),
                 ("ar", 'حذف "{filename}"؟', True), ("ar", "حذف «{filename}»؟", False),
                 ("ja", "ヒント: リンク", True), ("ja", "ヒント：リンク", False), ("zh", "http://主机:端口", False)]
        for code, text, flagged in cases:
            with self.subTest(code=code, text=text):
                found = run(code, dict(ENGLISH, **{"a.title": text}))["typography"]
                self.assertEqual(found == ["a.title"], flagged)

    def test_glossary_terms_must_be_used_and_variants_are_flagged(self):
        folder = tempfile.mkdtemp()
        os.makedirs(os.path.join(folder, "glossary"))
        with open(os.path.join(folder, "glossary", "es.json"), "w", encoding="utf-8") as handle:
            handle.write('{"playlist": {"use": "lista de reproducci", "avoid": ["\\\\bplaylist"]}}')
        english = {"a.open": "Open playlist", "a.list": "Download list", "a.other": "Playlist videos"}
        table = {"a.open": "Abrir lista", "a.list": "Lista de descargas", "a.other": "Videos de la playlist"}
        found = check.check_language("es", english, table, {}, set(), check.glossary(folder, "es"))["glossary"]
        self.assertEqual(sorted(found), ["a.open: playlist is not lista de reproducci",
                                         "a.other: \\bplaylist (playlist is lista de reproducci)",
                                         "a.other: playlist is not lista de reproducci"])
    def test_extra_keys_take_the_lookup_their_table_names(self):
        folder = tempfile.mkdtemp()
        catalogue = os.path.join(folder, "catalogue.md")
        with open(catalogue, "w", encoding="utf-8") as handle:
            handle.write("# Extras\n\n## Extra keys\n\n| Key | Plural | Placeholders |\n|---|---|---|\n"
                         '| "b.ago" | by language rules | count |\n| "b.items" | by count | count |\n'
                         '| "b.status" |  | status, count |\n')
        lookups = check.plural_lookups(catalogue)
        self.assertEqual(lookups.get("b.ago"), "cldr")
        self.assertEqual(lookups.get("b.items"), "count")
        self.assertNotIn("b.status", lookups)

if __name__ == "__main__":
    unittest.main()
