#!/usr/bin/env python3
"""Checks the bundled translation files against en.json.

Per language it counts:
  missing      keys of en.json the file lacks (a plural text needs its
               "other" form; its other forms may be left out)
  extra        keys the file has and en.json has not
  placeholders texts whose placeholders differ from English (plural forms
               are compared as one set, since a form may spell its number out)
  plurals      plural forms the lookup needs but the file lacks (the form
               "one" of a text chosen by count wherever English has it and the
               language says one thing apart from several), and forms the lookup never picks in
               that language
  english      texts identical to English that same_as_english.txt does not
               allow (brand names, codecs, units and words the language shares)
  typography   French spaces before ? ! ; : and inside guillemets that may
               break, straight quotes in French and Arabic, half-width
               punctuation against Japanese or Chinese text
  glossary     texts whose English uses a glossary term without the
               language's word for it, or that use a word the glossary rules out

Usage: check_translations.py <translations folder> <catalogue.md> [--verbose]
Exits non-zero when any count is above zero.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_keys  # noqa: E402

FORMS = ("zero", "one", "two", "few", "many", "other")
BY_COUNT_FORMS = {"zero", "one", "two", "other"}

# The categories the language's plural rules give whole numbers, with "other"
# always present (it is every plural text's fallback).
CLDR_FORMS = {
    "en": {"one", "other"}, "de": {"one", "other"}, "tr": {"one", "other"}, "hi": {"one", "other"},
    "es": {"one", "many", "other"}, "fr": {"one", "many", "other"}, "pt": {"one", "many", "other"},
    "ru": {"one", "few", "many", "other"},
    "ar": {"zero", "one", "two", "few", "many", "other"},
    "ja": {"other"}, "zh": {"other"}, "ko": {"other"}, "th": {"other"}, "vi": {"other"}, "id": {"other"},
}

# Languages whose sentence about one thing differs from one about several
# (Turkish keeps the singular after any number; the CJK, Thai, Vietnamese and
# Indonesian texts do not inflect).
SAYS_ONE_APART = {"en", "de", "es", "fr", "pt", "ru", "ar", "hi"}

PLACEHOLDER = re.compile(r"\{(\w*)\}")
LETTERS = re.compile(r"[^\W\d_]{2}")
HERE = os.path.dirname(os.path.abspath(__file__))
CJK = r"[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]"
TYPOGRAPHY = {
    "fr": re.compile(r' [?!;:»]|« |"'),
    "ar": re.compile(r'["“”]'),
    "ja": re.compile(CJK + r"[,:;?!()]|[,:;?!(]" + CJK),
    "zh": re.compile(CJK + r"[,:;?!()]|[,:;?!(]" + CJK),
}


def flatten(tree, prefix=""):
    out = {}
    for name, value in tree.items():
        if isinstance(value, dict):
            out.update(flatten(value, prefix + name + "."))
        else:
            out[prefix + name] = value
    return out


def load(folder, code):
    with open(os.path.join(folder, code + ".json"), encoding="utf-8") as handle:
        return flatten(json.load(handle))


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as handle:
        return [line.rstrip("\n") for line in handle if line.strip() and not line.startswith("#")]


def plural_lookups(catalogue_path):
    """Plural key -> "count" or "cldr": the catalogue's, then plural_lookups.txt's."""
    catalogue = generate_keys.Catalogue()
    with open(catalogue_path, encoding="utf-8") as handle:
        catalogue.parse(handle.read())
    lookups = {}
    for key, kind in catalogue.plural.items():
        lookups[key] = "cldr" if kind == generate_keys.PLURAL_LANGUAGE else "count"
    for line in read_lines(os.path.join(HERE, "plural_lookups.txt")):
        key, kind = line.split()
        lookups[key] = kind
    return lookups


def allowed_same(code):
    """Texts a language may keep as English: lines "* text" for all, "xx text" for one."""
    allowed = set()
    for line in read_lines(os.path.join(HERE, "same_as_english.txt")):
        scope, _, text = line.partition(" ")
        if scope == "*" or scope == code:
            allowed.add(text)
    return allowed


def glossary(folder, code):
    """The language's glossary: per English term, the pattern its translation
    uses and the patterns it rules out (regular expressions, case ignored)."""
    path = os.path.join(folder, "glossary", code + ".json")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as handle:
        terms = json.load(handle)
    return [(re.compile(entry.get("en", r"\b" + term + r"\b"), re.I), re.compile(entry["use"], re.I),
             [re.compile(avoid, re.I) for avoid in entry.get("avoid", [])], term) for term, entry in terms.items()]


def placeholders(texts):
    return {match or "{}" for text in texts for match in PLACEHOLDER.findall(text)}


def texts_of(table, key, plural):
    if not plural:
        return [table[key]] if key in table else []
    return [table[key + "." + form] for form in FORMS if key + "." + form in table]


def check_language(code, english, table, lookups, allowed, avoided):
    problems = {name: [] for name in ("missing", "extra", "placeholders", "plurals", "english", "typography",
                                      "glossary")}
    base_keys = {}
    for key in english:
        stem, _, form = key.rpartition(".")
        base_keys[stem if stem in lookups and form in FORMS else key] = stem in lookups and form in FORMS
    for key, plural in base_keys.items():
        needed = key + ".other" if plural else key
        if needed not in table:
            problems["missing"].append(needed)
        own, theirs = texts_of(table, key, plural), texts_of(english, key, plural)
        if own and placeholders(own) != placeholders(theirs):
            problems["placeholders"].append(key)
    problems["extra"] = [key for key in table if key not in english and key.rpartition(".")[0] not in lookups]
    for key, lookup in lookups.items():
        present = {form for form in FORMS if key + "." + form in table}
        if not present:
            continue
        wanted = CLDR_FORMS[code] if lookup == "cldr" else None
        for form in sorted(wanted - present if wanted else set()):
            problems["plurals"].append(key + "." + form + " missing")
        # The count lookup falls back to "other" for 1, which reads wrong in a
        # language that says one thing differently from many.
        if not wanted and key + ".one" in english and code in SAYS_ONE_APART and "one" not in present:
            problems["plurals"].append(key + ".one missing")
        usable = wanted if wanted else BY_COUNT_FORMS
        for form in sorted(present - usable):
            problems["plurals"].append(key + "." + form + " never chosen")
    if code != "en":
        for key, text in table.items():
            bare = PLACEHOLDER.sub("", text)
            if english.get(key) == text and LETTERS.search(bare) and text not in allowed:
                problems["english"].append(key)
    typography = TYPOGRAPHY.get(code)
    if typography:
        # An address keeps its own punctuation.
        problems["typography"] = [key for key, text in table.items() if "://" not in text and typography.search(text)]
    for english_term, use, avoid, term in avoided:
        for key, text in table.items():
            if english_term.search(PLACEHOLDER.sub("", english.get(key, ""))) and not use.search(text):
                problems["glossary"].append(key + ": " + term + " is not " + use.pattern)
            for pattern in avoid:
                if pattern.search(text):
                    problems["glossary"].append(key + ": " + pattern.pattern + " (" + term + " is " + use.pattern + ")")
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    folder, catalogue_path, verbose = argv[1], argv[2], "--verbose" in argv
    lookups = plural_lookups(catalogue_path)
    english = load(folder, "en")
    codes = sorted(name[:-5] for name in os.listdir(folder) if name.endswith(".json"))
    total = 0
    for code in codes:
        problems = check_language(code, english, load(folder, code), lookups, allowed_same(code),
                                  glossary(folder, code))
        counts = " ".join("%s=%d" % (name, len(found)) for name, found in problems.items())
        print("%s: %s" % (code, counts))
        for name, found in problems.items():
            total += len(found)
            for item in found[: None if verbose else 5]:
                print("  %s: %s" % (name, item))
    print("problems: %d" % total)
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
