#!/usr/bin/env python3
"""Writes the characters beyond ASCII of every text literal in the program's sources as a C++
source file, the definition of what program_characters.h declares: the window builds their glyphs
ahead, so that no text of the program's own, shown for the first time, has to wait for a glyph. Being read from the sources at
every build, the set cannot miss a text added later.

usage: program_characters.py OUTPUT.cpp SOURCE_FOLDER...   (a folder's "selftest" folders are
left out: the command-line self-test's texts go to the terminal, never to the window)
"""
import os
import sys

SUFFIXES = (".cpp", ".h")
LEFT_OUT = {"selftest"}


def identifier_before(text, i):
    """The identifier characters right before position i."""
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] == "_"):
        start -= 1
    return text[start:i]


def literal_characters(text, found):
    """Adds to `found` the characters at or above U+00A0 inside the string and character
    literals of C++ source `text`, "\\u"/"\\U" escapes decoded; comments are skipped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif text.startswith('R"', i) and identifier_before(text, i) in ("", "u8", "u", "U", "L"):
            # A raw literal: R"delimiter( ... )delimiter".
            open_paren = text.find("(", i + 2)
            if open_paren < 0:
                break
            close = ")" + text[i + 2:open_paren] + '"'
            end = text.find(close, open_paren + 1)
            end = n if end < 0 else end
            found.update(ch for ch in text[open_paren + 1:end] if ord(ch) >= 0xA0)
            i = end + len(close)
        elif c in "\"'":
            # A digit separator (1'000'000) is no character literal.
            if c == "'" and identifier_before(text, i) not in ("", "u8", "u", "U", "L"):
                i += 1
                continue
            i += 1
            while i < n and text[i] != c and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n:
                    kind = text[i + 1]
                    digits = 4 if kind == "u" else 8 if kind == "U" else 0
                    if digits:
                        try:
                            cp = int(text[i + 2:i + 2 + digits], 16)
                        except ValueError:
                            cp = 0
                        if cp >= 0xA0:
                            found.add(chr(cp))
                        i += 2 + digits
                    else:
                        i += 2
                    continue
                if ord(text[i]) >= 0xA0:
                    found.add(text[i])
                i += 1
            i += 1
        else:
            i += 1


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output, folders = sys.argv[1], sys.argv[2:]
    found = set()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT)
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        literal_characters(f.read(), found)
    # Surrogates cannot be written as UTF-8 (and no text holds one).
    chars = "".join(sorted(ch for ch in found if not 0xD800 <= ord(ch) <= 0xDFFF))
    escaped = "".join("\\U%08X" % ord(ch) for ch in chars)
    source = ('// Written by program_characters.py at every build: do not edit.\n'
              '#include "app/draw/program_characters.h"\n\n'
              'namespace app {\n\n'
              'std::string_view program_characters() {\n'
              '    static constexpr char text[] = "%s";\n'
              '    return {text, sizeof text - 1};\n'
              '}\n\n'
              '}  // namespace app\n') % escaped
    # Rewritten only when changed, so that an unrelated edit rebuilds nothing.
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == source:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
