#!/usr/bin/env python3
"""Generates the translation key list and the C++ constants and getters.

Reads tools/l10n/catalogue.md and writes, into the output folder:
  translation_keys.h             one constant per key, named after its getter
  translation_catalogue_data.cpp the key list with plural kinds and placeholders
  app_localizations_getters.inc  getter declarations, included in AppLocalizations
  app_localizations_getters.cpp  getter definitions
  keys.txt                       every key, one a line (for translators)

Usage: generate_keys.py <catalogue.md> <output folder>
Exits non-zero when the catalogue contradicts itself (a section whose count
does not match its names, two getters with one name, a key defined twice).
"""

import os
import re
import sys

PLURAL_NONE, PLURAL_COUNT, PLURAL_LANGUAGE = "None", "ByCount", "ByLanguage"


class CatalogueError(Exception):
    pass


def quoted(text):
    return re.findall(r'"([^"]*)"', text)


def ticked(text):
    return re.findall(r"`([^`]+)`", text)


def table_cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


class Catalogue:
    def __init__(self):
        self.sections = []  # (section, [names]) in file order
        self.keys = []  # fixed keys in file order
        self.plural = {}  # key -> kind
        self.prefixes = {}
        self.getter_names = {}  # key -> getter
        self.brand_getters = set()
        self.fallback_getters = set()
        self.fallback_texts = {}  # key -> text
        self.methods = []  # dicts
        self.hand_placeholders = {}  # key -> [names]
        self.families = []  # (method, prefix, suffix, [values])
        self.extra_keys = []  # keys other subsystems name beyond the fixed catalogue
        self.extra_placeholders = {}  # key -> [names]

    def parse(self, text):
        heading = None
        for raw in text.splitlines():
            line = raw.strip()
            if line.startswith("## ") or line.startswith("# "):
                heading = line.lstrip("#").strip()
                continue
            if not line:
                continue
            if heading == "Sections":
                self._section(line)
            elif heading == "Plural by count":
                for key in quoted(line):
                    self.plural[key] = PLURAL_COUNT
            elif heading == "Plural by language rules":
                for key in quoted(line):
                    self.plural[key] = PLURAL_LANGUAGE
            elif heading == "Getter prefixes" and self._row(line):
                section, prefix = table_cells(line)
                self.prefixes[quoted(section)[0]] = ticked(prefix)[0]
            elif heading == "Getter names" and self._row(line):
                key, getter = table_cells(line)
                self.getter_names[quoted(key)[0]] = ticked(getter)[0]
            elif heading == "Brand getters":
                self.brand_getters.update(ticked(line))
            elif heading == "Fallback getters":
                self.fallback_getters.update(ticked(line))
            elif heading == "Fallback texts" and self._row(line):
                key, fallback = table_cells(line)
                self.fallback_texts[quoted(key)[0]] = quoted(fallback)[0]
            elif heading == "Placeholders of hand-written methods" and self._row(line):
                key, names = table_cells(line)
                self.hand_placeholders[quoted(key)[0]] = [n.strip() for n in names.split(",") if n.strip()]
            elif heading == "Methods" and self._row(line):
                self._method(table_cells(line))
            elif heading == "Extra keys" and self._row(line):
                self._extra(table_cells(line))
            elif heading == "Families" and line.startswith("- "):
                method, prefix, suffix, values = [p.strip() for p in line[2:].split("|")]
                self.families.append((method, quoted(prefix)[0], quoted(suffix)[0],
                                      [v.strip() for v in values.split(",")]))

    @staticmethod
    def _row(line):
        return line.startswith("|") and not line.startswith("|---") and not re.match(
            r"\|\s*(Section|Key|Method)\s*\|", line)

    def _section(self, line):
        match = re.match(r'- "(\w+)" \((\d+)\): (.*)$', line)
        if not match:
            raise CatalogueError("unreadable section line: " + line)
        section, count, rest = match.group(1), int(match.group(2)), match.group(3)
        names = quoted(rest)
        if len(names) != count:
            raise CatalogueError(f"section {section} lists {len(names)} names, says {count}")
        self.sections.append((section, names))
        for name in names:
            key = section + "." + name
            if key in self.keys:
                raise CatalogueError("key defined twice: " + key)
            self.keys.append(key)

    def _extra(self, cells):
        key_cell, plural_cell, names_cell = cells
        key = quoted(key_cell)[0]
        if key in self.keys or key in self.extra_keys:
            raise CatalogueError("key defined twice: " + key)
        self.extra_keys.append(key)
        if plural_cell == "by count":
            self.plural[key] = PLURAL_COUNT
        elif plural_cell == "by language rules":
            self.plural[key] = PLURAL_LANGUAGE
        names = [n.strip() for n in names_cell.split(",") if n.strip()]
        self.extra_placeholders[key] = names + (["{}"] if plural_cell == "by count" else [])

    def all_keys(self):
        return self.keys + self.extra_keys

    def _method(self, cells):
        name, key_cell, params_cell, args_cell = cells
        keys = quoted(key_cell)
        params = re.findall(r"(\w+) \((integer|text|flag)", params_cell)
        hand_written = (len(keys) != 1 or "=" in args_cell or "white space" in args_cell)
        named = []
        for part in args_cell.split(";"):
            part = part.strip()
            if part.startswith("named ") or ", named " in part:
                named += quoted(part[part.index("named "):])
        self.methods.append({
            "name": ticked(name)[0],
            "key": keys[0] if len(keys) == 1 else None,
            "params": params,
            "named": named,
            "positional": "positional" in args_cell,
            "plural": "plural by count" in args_cell,
            "cldr": "cldrPlural" in args_cell,
            "brand": "brand argument" in args_cell,
            "hand_written": hand_written,
        })

    def check(self):
        if len(self.keys) != 1624 or len(self.sections) != 110:
            raise CatalogueError(f"{len(self.keys)} keys in {len(self.sections)} sections")
        known = set(self.all_keys())
        if len(known) != len(self.keys) + len(self.extra_keys):
            raise CatalogueError("an extra key repeats a fixed one")
        for key in list(self.plural) + list(self.getter_names) + list(self.fallback_texts):
            if key not in known:
                raise CatalogueError("unknown key in a table: " + key)
        for method in self.methods:
            if method["key"] and method["key"] not in known:
                raise CatalogueError("unknown key of " + method["name"])


def getter_name(catalogue, key):
    if key in catalogue.getter_names:
        return catalogue.getter_names[key]
    section, rest = key.split(".", 1)
    prefix = catalogue.prefixes.get(section, section)
    return prefix + "".join(p[:1].upper() + p[1:] for p in re.split(r"[._]", rest) if p)


def placeholders(catalogue):
    """The placeholders each key's callers fill: names, and "{}" for positional texts."""
    result = {key: [] for key in catalogue.keys}
    by_getter = {getter_name(catalogue, k): k for k in catalogue.keys}
    for getter in catalogue.brand_getters:
        result[by_getter[getter]].append("appName")
    for method in catalogue.methods:
        if not method["key"]:
            continue
        names = (["appName"] if method["brand"] else []) + method["named"]
        if method["positional"] or method["plural"]:
            names.append("{}")
        result[method["key"]] = names
    for key, names in catalogue.hand_placeholders.items():
        result[key] = names + (["{}"] if catalogue.plural.get(key) == PLURAL_COUNT else [])
    result.update(catalogue.extra_placeholders)
    return result


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_literal(text):
    return "QStringLiteral(" + cpp_string(text) + ")"


CPP_TYPES = {"integer": "qint64", "text": "const QString&", "flag": "bool"}


def argument_value(catalogue_method, name):
    kinds = dict(catalogue_method["params"])
    if kinds.get(name) == "integer":
        return "QString::number(" + name + ")"
    return name


def getter_bodies(catalogue):
    """(declaration, definition) pairs of every generated getter."""
    method_keys = {m["key"] for m in catalogue.methods if m["key"]}
    hand_keys = set(catalogue.hand_placeholders)
    selection_sections = {"youtubeExploreCategories", "youtubeExploreTopics"}
    seen = {}
    out = []

    def add(name, signature, body):
        if name in seen:
            raise CatalogueError(f"getter {name} made twice ({seen[name]})")
        seen[name] = signature
        out.append((f"static QString {name}({signature});",
                    f"QString AppLocalizations::{name}({signature})\n{{\n    {body}\n}}\n"))

    for key in catalogue.keys:
        if key in method_keys or key in hand_keys or key.split(".")[0] in selection_sections:
            continue
        name = getter_name(catalogue, key)
        if name in catalogue.fallback_getters:
            body = f"return trOr({cpp_literal(key)}, {cpp_literal(catalogue.fallback_texts[key])});"
        elif name in catalogue.brand_getters:
            body = f"return tr({cpp_literal(key)}, {{}}, brandArgs());"
        else:
            body = f"return tr({cpp_literal(key)});"
        add(name, "", body)

    for key in catalogue.extra_keys:
        # Texts with arguments are read through tr by the code that fills them.
        if not catalogue.extra_placeholders[key]:
            add(getter_name(catalogue, key), "", f"return tr({cpp_literal(key)});")

    for method in catalogue.methods:
        if method["hand_written"]:
            continue
        key = cpp_literal(method["key"])
        signature = ", ".join(f"{CPP_TYPES[kind]} {name}" for name, kind in method["params"])
        named = ", ".join(f"{{QStringLiteral(\"{n}\"), {argument_value(method, n)}}}" for n in method["named"])
        if method["brand"]:
            args = f"withBrand({{{named}}})"
        else:
            args = f"NamedArgs{{{named}}}"
        if method["positional"]:
            positional = ", ".join(argument_value(method, n) for n, _ in method["params"])
            body = f"return tr({key}, QStringList{{{positional}}}, {args});"
        elif method["plural"]:
            body = f"return trPlural({key}, {method['params'][0][0] if len(method['params']) == 1 else 'count'}, {args});"
        elif method["cldr"]:
            body = f"return cldrPlural({key}, {method['params'][0][0]}, {args});"
        else:
            body = f"return tr({key}, {{}}, {args});"
        add(method["name"], signature, body)
    return out


def constant_names(catalogue):
    names = {}
    for key in catalogue.all_keys():
        name = getter_name(catalogue, key)
        if name in names.values():
            raise CatalogueError("two keys share the constant " + name)
        names[key] = name
    return names


def write_if_changed(path, text):
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


GENERATED = "// Generated by tools/l10n/generate_keys.py from tools/l10n/catalogue.md; do not edit.\n"


def write_outputs(catalogue, folder):
    os.makedirs(folder, exist_ok=True)
    names = constant_names(catalogue)
    holders = placeholders(catalogue)

    constants = [GENERATED, "#pragma once\n\nnamespace korvel::l10n::keys {\n"]
    for key in catalogue.all_keys():
        constants.append(f"inline constexpr char {names[key]}[] = {cpp_string(key)};\n")
    constants.append("} // namespace korvel::l10n::keys\n")
    write_if_changed(os.path.join(folder, "translation_keys.h"), "".join(constants))

    data = [GENERATED, '#include "core/l10n/translation_catalogue.h"\n\nnamespace korvel::l10n {\n\n']
    data.append("const std::vector<CatalogueKey>& fixedKeys()\n{\n    static const std::vector<CatalogueKey> keys{\n")
    for key in catalogue.all_keys():
        kind = catalogue.plural.get(key, PLURAL_NONE)
        data.append(f"        {{{cpp_string(key)}, PluralKind::{kind}, {cpp_string(' '.join(holders[key]))}}},\n")
    data.append("    };\n    return keys;\n}\n\n")
    data.append("const std::vector<RuntimeKey>& runtimeKeys()\n{\n    static const std::vector<RuntimeKey> keys{\n")
    for method, prefix, suffix, values in catalogue.families:
        for value in values:
            data.append(f"        {{{cpp_string(method)}, {cpp_string(value)}, {cpp_string(prefix + value + suffix)}}},\n")
    data.append("    };\n    return keys;\n}\n\n")
    data.append(f"int fixedSectionCount()\n{{\n    return {len(catalogue.sections)};\n}}\n\n")
    data.append(f"int extraKeyCount()\n{{\n    return {len(catalogue.extra_keys)};\n}}\n\n")
    data.append("} // namespace korvel::l10n\n")
    write_if_changed(os.path.join(folder, "translation_catalogue_data.cpp"), "".join(data))

    getters = getter_bodies(catalogue)
    write_if_changed(os.path.join(folder, "app_localizations_getters.inc"),
                     GENERATED + "".join("    " + decl + "\n" for decl, _ in getters))
    write_if_changed(os.path.join(folder, "app_localizations_getters.cpp"),
                     GENERATED + '#include "core/l10n/app_localizations.h"\n\nnamespace korvel {\n\n'
                     + "\n".join(body for _, body in getters) + "\n} // namespace korvel\n")

    lines = []
    for key in catalogue.all_keys():
        kind = catalogue.plural.get(key)
        lines.append(key + ("  (plural)" if kind == PLURAL_COUNT else "  (plural, language rules)" if kind else ""))
    for _, prefix, suffix, values in catalogue.families:
        lines += [prefix + value + suffix for value in values]
    write_if_changed(os.path.join(folder, "keys.txt"), "\n".join(lines) + "\n")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    catalogue = Catalogue()
    try:
        catalogue.parse(open(argv[1], encoding="utf-8").read())
        catalogue.check()
        write_outputs(catalogue, argv[2])
    except CatalogueError as error:
        print("generate_keys.py: " + str(error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
