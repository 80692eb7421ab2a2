#!/usr/bin/env python3
"""Collects the texts the code translates and compares them with the translation tables.

A key is the string literal given to TRANS, NEEDS_TRANS or translate in framework/, plugin/ and processor/
(adjacent literals joined, C++ escapes decoded). NEEDS_TRANS marks a text that reaches TRANS later through a
variable.

  translation_keys.py --check            lists, per table, the keys missing from it and the keys the code never uses
                                          (exit status 1 when any); parameter names are left to the tests, which ask
                                          a running processor which of them the freezer shows
  translation_keys.py --non-literal       lists the calls whose argument is not a literal
  translation_keys.py --header FILE       writes the keys as a C++ header for the tests
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FRAMEWORK_FOLDERS = ["framework"]
PRODUCT_FOLDERS = ["plugin", "processor"]
LANGUAGES = ["en", "fr", "es", "pt"]

# The freezer lists the parameters by their translated names, which reach it through the parameter set.
PARAMETER_NAME = re.compile(r'add<\w+>\s*\(\s*\w+\s*,\s*"[^"]*"\s*,\s*"([^"]+)"')
CALL = re.compile(r"\b(TRANS|NEEDS_TRANS|translate)\s*\(")
LITERAL = re.compile(r'\s*(?:u8)?"((?:[^"\\\n]|\\.)*)"', re.S)
CLOSING = re.compile(r"\s*\)")


def decode_cpp(body):
    out, i = [], 0
    simple = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "'": "'", "\\": "\\", "?": "?", "a": "\a", "b": "\b",
              "f": "\f", "v": "\v", "0": "\0"}
    raw = bytearray()

    def flush():
        if raw:
            out.append(raw.decode("utf-8"))
            raw.clear()

    while i < len(body):
        c = body[i]
        if c != "\\":
            flush()
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            raw.append(int(m.group(0), 16) & 0xff)
            i += 2 + len(m.group(0))
        elif e in "01234567" and re.match(r"[0-7]{1,3}", body[i + 1:]).group(0) != "0":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            raw.append(int(m.group(0), 8) & 0xff)
            i += 1 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            flush()
            out.append(chr(int(body[i + 2:i + 2 + n], 16)))
            i += 2 + n
        else:
            flush()
            out.append(simple.get(e, e))
            i += 2
    flush()
    return "".join(out)


def sources(folders):
    for folder in folders:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                yield path


def scan(folders):
    """Returns (keys in first-seen order, non-literal call sites)."""
    keys, others = {}, []
    for path in sources(folders):
        text = path.read_text(encoding="utf-8")
        for call in CALL.finditer(text):
            if text[:call.start()].rstrip().endswith("#define"):
                continue
            pos, parts = call.end(), []
            while (m := LITERAL.match(text, pos)):
                parts.append(decode_cpp(m.group(1)))
                pos = m.end()
            line = text.count("\n", 0, call.start()) + 1
            where = f"{path.relative_to(ROOT)}:{line}"
            if parts and CLOSING.match(text, pos):
                keys.setdefault("".join(parts), where)
            else:
                others.append(f"{where}: {text[call.start():text.find(chr(10), call.start())].strip()}")
    return keys, others


def find_close_quote(line, start):
    # As JUCE's reader: the next quote not preceded by a backslash.
    last, pos = "", start
    while pos < len(line):
        c = line[pos]
        if c == '"' and last != "\\":
            break
        last = c
        pos += 1
    return pos


def unescape_table(s):
    return s.replace('\\"', '"').replace("\\'", "'").replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n")


def read_table(path):
    """The entries of a table as JUCE's reader sees them (empty keys and values skipped)."""
    entries = {}
    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if not line.startswith('"'):
            continue
        close = find_close_quote(line, 1)
        key = unescape_table(line[1:close])
        if not key:
            continue
        opening = find_close_quote(line, close + 1)
        close = find_close_quote(line, opening + 1)
        value = unescape_table(line[opening + 1:close])
        if value:
            entries[key] = value
    return entries


def table_path(kind, code):
    return ROOT / "resources" / "translations" / f"{kind}_{code}.txt"


def cpp_literal(s):
    out = []
    for c in s:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "\r":
            out.append("\\r")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def write_header(path, framework, product):
    lines = ["// Generated by tools/translation_keys.py from the sources: the texts the code translates.", "#pragma once", "",
             "namespace translation_keys", "{"]
    for name, keys in (("framework", framework), ("product", product)):
        lines.append(f"    inline const char* const {name}[] = {{")
        lines += [f"        {cpp_literal(k)}," for k in keys] or ['        "",']
        lines.append("    };")
    lines.append("}")
    text = "\n".join(lines) + "\n"
    path = pathlib.Path(path)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def parameter_names():
    return {m.group(1) for path in sources(PRODUCT_FOLDERS) for m in PARAMETER_NAME.finditer(path.read_text(encoding="utf-8"))}


def check(framework, product):
    used = set(framework) | set(product)
    names = parameter_names()
    failed = False
    for code in LANGUAGES:
        tables = {kind: read_table(table_path(kind, code)) for kind in ("framework", "plugin")}
        known = set(tables["framework"]) | set(tables["plugin"])
        for key in sorted(used - known):
            where = framework.get(key) or product.get(key)
            print(f"{code}: missing {key!r} ({where})")
            failed = True
        for kind, table in tables.items():
            for key in sorted(set(table) - used - names):
                print(f"{code}: {kind} table has {key!r}, which the code never translates")
                failed = True
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--non-literal", action="store_true")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()

    framework, framework_others = scan(FRAMEWORK_FOLDERS)
    product, product_others = scan(PRODUCT_FOLDERS)

    if args.header:
        write_header(args.header, framework, product)
    if args.non_literal:
        print("\n".join(framework_others + product_others))
    if args.list:
        for key, where in list(framework.items()) + list(product.items()):
            print(f"{where}\t{key!r}")
    if args.check and check(framework, product):
        sys.exit(1)


if __name__ == "__main__":
    main()
